/*
 * Checks the conversion of dialog-unit rectangles to pixels against a table of base units and
 * expected rectangles, one named test per row.
 */
#include <gtest/gtest.h>

#include "dialog_layer/dialog_units.h"

namespace zandrel {

namespace {

struct ConversionCase {
    const char* name;
    DialogBaseUnits units;
    DialogRect dialogRect;
    CRect pixels;
};

CRect Pixels(int x, int y, int width, int height) {
    return CRect{x, y, x + width, y + height};
}

class DialogUnitsTest : public testing::TestWithParam<ConversionCase> {};

// x * baseX / 4 and y * baseY / 8, each rounded to the nearest pixel.
TEST_P(DialogUnitsTest, ConvertsWithRounding) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(MapDialogRect(c.dialogRect, c.units), c.pixels);
}

// In halves_round_up, width 3 gives 4.5 and becomes 5. The size is rounded by itself: rounding the
// right edge, (1 + 3) * 6 / 4 = 6, would leave a width of only 4. Negative halves go away from
// zero, so -1.5 becomes -2.
INSTANTIATE_TEST_SUITE_P(
    Rects, DialogUnitsTest,
    testing::Values(ConversionCase{"exact", {8, 16}, {4, 8, 40, 16}, Pixels(8, 16, 80, 32)},
                    ConversionCase{"halves_round_up", {6, 13}, {1, 4, 3, 12}, Pixels(2, 7, 5, 20)},
                    ConversionCase{"below_half_rounds_down", {7, 15}, {1, 1, 5, 3}, Pixels(2, 2, 9, 6)},
                    ConversionCase{"main_dialog_add_file_button", {6, 13}, {52, 64, 41, 14}, Pixels(78, 104, 62, 23)},
                    ConversionCase{"negative", {6, 13}, {-1, -4, 0, 0}, Pixels(-2, -7, 0, 0)}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
