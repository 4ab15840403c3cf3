// The system's in-memory form of a dialog template, read back field by
// field at the offsets the extended template layout gives them.
#include <gtest/gtest.h>

#include "dialog_layer/win32/dialog_template_ex.h"
#include "probe_dialog.h"

namespace zandrel {

namespace {

// Walks the bytes from front to back with a single offset that every Get moves on, so the calls in
// a test must follow the layout's field order. It holds a reference to the vector, not a copy,
// which is why the tests keep the bytes in a local that outlives the reader.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // Low byte first: the bytes 0x90 0x01 give 0x0190, the weight 400. With fewer than two bytes
    // left the expectation fails, but reading goes on with zeros from At, so a short template ends
    // in failed tests and not in an access past the vector.
    std::uint16_t Get16() {
        EXPECT_LE(offset_ + 2, bytes_.size());
        const std::uint16_t value = static_cast<std::uint16_t>(At(offset_) | At(offset_ + 1) << 8);
        offset_ += 2;
        return value;
    }
    std::uint32_t Get32() {
        // The low word is read in a statement of its own because C++ leaves the order in which the
        // operands of | are evaluated open; two Get16 calls in one expression could swap the
        // halves.
        const std::uint32_t low = Get16();
        return low | static_cast<std::uint32_t>(Get16()) << 16;
    }
    std::uint8_t Get8() { return At(offset_++); }
    std::u16string GetText() {
        std::u16string text;
        // The zero unit that ends the text is consumed but not returned, so an empty text still
        // moves the offset by two bytes. Done() ends the loop for a text that runs to the end of
        // the bytes without its zero.
        for (std::uint16_t unit = Get16(); unit != 0 && !Done(); unit = Get16()) {
            text.push_back(static_cast<char16_t>(unit));
        }
        return text;
    }
    // Skips the padding before an item, which must be zero.
    void AlignToDword() {
        // Alignment counts from the start of the template: at offset 70 two bytes are skipped, at
        // 68 none.
        while (offset_ % 4 != 0) {
            EXPECT_EQ(Get8(), 0) << "padding at " << offset_ - 1;
        }
    }
    std::size_t offset() const { return offset_; }
    bool Done() const { return offset_ >= bytes_.size(); }

private:
    std::uint8_t At(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t offset_ = 0;
};

// Appends the icon last, so its atom is also the last in the test's list. Its negative id and its
// resource number exercise two encodings of their own.
DialogTemplate ProbeWithIcon() {
    DialogTemplate dialog = ProbeDialogTemplate();
    dialog.controls.push_back({-1, "icon", ControlClass::Static, "", {2, 2, 21, 20}, SS_ICON, 128});
    return dialog;
}

TEST(DialogTemplateExTest, HeaderFontAndEveryItemInTemplateOrder) {
    const DialogTemplate dialog = ProbeWithIcon();
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateEx(dialog);
    TemplateReader in(bytes);
    EXPECT_EQ(in.Get16(), 1);       // dlgVer
    EXPECT_EQ(in.Get16(), 0xFFFF);  // signature
    EXPECT_EQ(in.Get32(), 0u);      // helpID
    EXPECT_EQ(in.Get32(), dialog.exStyle);
    EXPECT_EQ(in.Get32(), dialog.style);
    EXPECT_EQ(in.Get16(), dialog.controls.size());
    EXPECT_EQ(in.Get16(), 0);  // x
    EXPECT_EQ(in.Get16(), 0);  // y
    EXPECT_EQ(in.Get16(), 200);
    EXPECT_EQ(in.Get16(), 120);
    // 2 + 2 for version and signature, 3 * 4 for help id and styles, 2 for the item count and 4 *
    // 2 for the rectangle make 26.
    EXPECT_EQ(in.offset(), 26u);
    EXPECT_EQ(in.Get16(), 0);  // no menu
    EXPECT_EQ(in.Get16(), 0);  // the dialog class
    EXPECT_EQ(in.GetText(), u"探针");
    EXPECT_EQ(in.Get16(), 9);    // point size
    EXPECT_EQ(in.Get16(), 400);  // weight
    EXPECT_EQ(in.Get8(), 0);     // not italic
    EXPECT_EQ(in.Get8(), 1);     // DEFAULT_CHARSET
    EXPECT_EQ(in.GetText(), u"MS Shell Dlg");

    // Indexed in step with dialog.controls, so a control added to the probe template needs its
    // atom here at the same position; otherwise the loop reads past the array.
    const std::uint16_t atoms[] = {kEditAtom,    kButtonAtom, kButtonAtom, kButtonAtom,
                                   kListBoxAtom, kStaticAtom, kStaticAtom};
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        const ControlTemplate& control = dialog.controls[i];
        SCOPED_TRACE(control.identifier);
        in.AlignToDword();
        EXPECT_EQ(in.Get32(), 0u);  // helpID
        EXPECT_EQ(in.Get32(), 0u);  // exStyle
        EXPECT_EQ(in.Get32(), kControlBaseStyle | control.style);
        EXPECT_EQ(in.Get16(), control.rect.x);
        EXPECT_EQ(in.Get16(), control.rect.y);
        EXPECT_EQ(in.Get16(), control.rect.width);
        EXPECT_EQ(in.Get16(), control.rect.height);
        // The icon's id of -1 is stored in all 32 bits, as 0xFFFFFFFF.
        EXPECT_EQ(in.Get32(), static_cast<std::uint32_t>(control.id));
        EXPECT_EQ(in.Get16(), 0xFFFF);
        EXPECT_EQ(in.Get16(), atoms[i]);
        // The class is checked as well because the low style bits mean something else for other
        // classes: in Win32 BS_AUTOCHECKBOX has the same value as SS_ICON.
        if ((control.style & SS_TYPEMASK) == SS_ICON && control.controlClass == ControlClass::Static) {
            EXPECT_EQ(in.Get16(), 0xFFFF);  // the icon resource by number
            EXPECT_EQ(in.Get16(), 128);
        } else {
            EXPECT_EQ(in.GetText(), Utf8ToUtf16(control.text));
        }
        EXPECT_EQ(in.Get16(), 0);  // no creation data
    }
    EXPECT_TRUE(in.Done());
    // Done() also holds when the reader ran past the end; only equal offsets show that the last
    // item ends the template, with no padding after it.
    EXPECT_EQ(in.offset(), bytes.size());
}

TEST(DialogTemplateExTest, WithoutStylesLeavesThemOut) {
    DialogTemplate dialog = ProbeDialogTemplate();
    // Set here so that the bit is certain to be in the input, whatever the probe's own style; its
    // absence below then comes from the second argument.
    dialog.style |= WS_VISIBLE;
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateEx(dialog, WS_VISIBLE);
    TemplateReader in(bytes);
    in.Get16();
    in.Get16();
    in.Get32();
    in.Get32();
    EXPECT_EQ(in.Get32(), dialog.style & ~WS_VISIBLE);
}

TEST(DialogTemplateExTest, NoFontWithoutSetFont) {
    DialogTemplate dialog = ProbeDialogTemplate();
    // With the font bits left in, the size, weight, italic and charset fields and the face name
    // would add 6 + 26 bytes to the 36 expected here.
    dialog.style &= ~DS_SHELLFONT;
    dialog.controls.clear();
    const std::vector<std::uint8_t> bytes = BuildDialogTemplateEx(dialog);
    // Header, no menu, the dialog class, "探针" and its NUL: nothing after.
    EXPECT_EQ(bytes.size(), 26u + 2 + 2 + 3 * 2);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf8ToUtf16Test, Converts) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Malformed input gives one U+FFFD per rejected byte: the three bytes of an encoded surrogate give
// three, the two of a cut sequence two. Text around a bad byte is kept. The character outside the
// BMP becomes two units, a surrogate pair.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8ToUtf16Test,
                         testing::Values(Utf16Case{"ascii", "OK", u"OK"}, Utf16Case{"chinese", "镜像工具", u"镜像工具"},
                                         Utf16Case{"outside_the_bmp", "\xF0\x9F\x98\x80", u"\U0001F600"},
                                         Utf16Case{"stray_continuation",
                                                   "a\x80"
                                                   "b",
                                                   u"a\uFFFDb"},
                                         Utf16Case{"cut_sequence", "\xE9\x95", u"\uFFFD\uFFFD"},
                                         Utf16Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                         Utf16Case{"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}),
                         [](const testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
