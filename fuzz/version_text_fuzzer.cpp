// libFuzzer target: any bytes as a version text, as typed in the dialog or
// given to `zandrel-image create --version-text`. Checks the parser against
// a reading of its own rules: the numbers, the text the header's numbers
// give back, and when the problems list may be empty.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "image/image_format.h"
#include "image/version_text.h"

namespace zandrel {

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// strtoll does what the parser's atoi promises, clamped to 32 bits.
std::int32_t ReferenceAtoi(const std::string& part) {
    errno = 0;
    const long long value = std::strtoll(part.c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool IsPlain(const std::string& part) {
    std::size_t i = !part.empty() && (part[0] == '+' || part[0] == '-') ? 1 : 0;
    if (i == part.size()) return false;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // What the parser reads: the text up to its first NUL.
    const std::string read(text.c_str());

    std::vector<std::string> parts;
    SplitString(read, ".", parts);
    std::size_t dots = 0;
    for (const char c : read) dots += c == '.';
    Check(parts.size() == dots + 1);

    std::vector<std::int32_t> numbers{42};
    const bool parsed = ParseVersionText(text, numbers);
    Check(parsed == (parts.size() == static_cast<std::size_t>(kVersionCount)));
    Check(numbers.size() == (parsed ? static_cast<std::size_t>(kVersionCount) : 0u));

    const std::vector<std::string> problems = VersionTextProblems(text);
    if (!parsed) {
        Check(problems.size() == 1);
        return 0;
    }
    Check(problems.size() <= static_cast<std::size_t>(kVersionCount));

    bool allPlainInRange = true;
    std::int32_t version[kVersionCount];
    for (int i = 0; i < kVersionCount; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i)];
        Check(numbers[static_cast<std::size_t>(i)] == SaturatingAtoi(part));
        Check(SaturatingAtoi(part) == ReferenceAtoi(part));
        if (!IsPlain(part)) {
            allPlainInRange = false;
        } else {
            errno = 0;
            const long long exact = std::strtoll(part.c_str(), nullptr, 10);
            if (errno == ERANGE || exact != ReferenceAtoi(part)) allPlainInRange = false;
        }
        version[i] = numbers[static_cast<std::size_t>(i)];
    }
    Check(problems.empty() == allPlainInRange);

    // The numbers the header carries, written out, read back as themselves
    // and without a problem.
    const std::string written = VersionNumbersText(version);
    std::vector<std::int32_t> again;
    Check(ParseVersionText(written, again));
    Check(again == numbers);
    Check(VersionTextProblems(written).empty());
    return 0;
}

}  // namespace zandrel
