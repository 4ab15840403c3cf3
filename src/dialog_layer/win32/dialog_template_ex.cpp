/*
 * Serialises a dialog description into the byte block the system reads: a header, a font block if
 * the style asks for one, then one record per control. Every value passes through a small writer
 * that appends single bytes, so the byte order does not depend on the machine. The fields have no
 * names in the output, so their order and widths must stay exactly as written.
 */
#include "dialog_layer/win32/dialog_template_ex.h"

#include "base/utf8.h"
#include "dialog_layer/window_styles.h"

namespace zandrel {

namespace {

class TemplateWriter {
public:
    void Put8(std::uint8_t value) { bytes_.push_back(value); }
    // Low byte first: 0x1234 is stored as 34 12. Put32 does the same with its two halves.
    void Put16(std::uint16_t value) {
        Put8(static_cast<std::uint8_t>(value));
        Put8(static_cast<std::uint8_t>(value >> 8));
    }
    void Put32(std::uint32_t value) {
        Put16(static_cast<std::uint16_t>(value));
        Put16(static_cast<std::uint16_t>(value >> 16));
    }
    void PutText(const std::string& utf8) {
        for (char16_t unit : Utf8ToUtf16(utf8)) {
            Put16(unit);
        }
        // The terminating zero is written for an empty text as well, which then takes just these
        // two bytes.
        Put16(0);
    }
    // 0xFFFF then the number: a class atom or a resource ordinal instead of a name.
    void PutOrdinal(std::uint16_t ordinal) {
        Put16(0xFFFF);
        Put16(ordinal);
    }
    // Padding is counted from the start of the buffer: a size of 30 gets two zero bytes, a size of
    // 32 none. The boundaries hold in memory only if the block itself starts on one.
    void AlignToDword() {
        while (bytes_.size() % 4 != 0) {
            Put8(0);
        }
    }
    // Moves the buffer out, so this must be the last call on the writer.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

std::uint16_t AtomOf(ControlClass controlClass) {
    switch (controlClass) {
        case ControlClass::Button:
            return kButtonAtom;
        case ControlClass::Edit:
            return kEditAtom;
        case ControlClass::ListBox:
            return kListBoxAtom;
        case ControlClass::Static:
            break;
    }
    return kStaticAtom;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string result;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = DecodeUtf8(text, i);
        if (!sequence.wellFormed) {
            // Only one byte is skipped, and decoding resumes at the next, so a run of bad bytes
            // gives one U+FFFD for each.
            result.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        char32_t code = sequence.codePoint;
        if (code >= 0x10000) {
            // Code points past 0xFFFF become a surrogate pair. For U+1F600 the rest is 0xF600; its
            // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
        i += sequence.length;
    }
    return result;
}

std::vector<std::uint8_t> BuildDialogTemplateEx(const DialogTemplate& dialog, std::uint32_t withoutStyles) {
    TemplateWriter out;
    // Styles are removed before anything is written, so the style field and the font test below
    // see the same value.
    const DWORD style = dialog.style & ~withoutStyles;
    out.Put16(1);       // dlgVer
    out.Put16(0xFFFF);  // signature: the extended form
    out.Put32(0);       // helpID
    out.Put32(dialog.exStyle);
    out.Put32(style);
    out.Put16(static_cast<std::uint16_t>(dialog.controls.size()));
    out.Put16(0);  // x, y: the system places the dialog
    out.Put16(0);
    out.Put16(static_cast<std::uint16_t>(dialog.width));
    out.Put16(static_cast<std::uint16_t>(dialog.height));
    out.Put16(0);  // no menu
    out.Put16(0);  // the system's dialog class
    out.PutText(dialog.caption);
    // The reader expects a font block exactly when the written style has this bit. Testing
    // dialog.style instead would shift all that follows whenever withoutStyles removes it.
    if ((style & DS_SETFONT) != 0) {
        out.Put16(static_cast<std::uint16_t>(dialog.font.pointSize));
        out.Put16(static_cast<std::uint16_t>(dialog.font.weight));
        out.Put8(dialog.font.italic ? 1 : 0);
        out.Put8(static_cast<std::uint8_t>(dialog.font.charset));
        out.PutText(dialog.font.typeface);
    }
    for (const ControlTemplate& control : dialog.controls) {
        // The texts before this point vary in length, so the previous record may end off the
        // boundary.
        out.AlignToDword();
        out.Put32(0);  // helpID
        out.Put32(0);  // exStyle
        out.Put32(kControlBaseStyle | control.style);
        out.Put16(static_cast<std::uint16_t>(control.rect.x));
        out.Put16(static_cast<std::uint16_t>(control.rect.y));
        out.Put16(static_cast<std::uint16_t>(control.rect.width));
        out.Put16(static_cast<std::uint16_t>(control.rect.height));
        out.Put32(static_cast<std::uint32_t>(control.id));
        out.PutOrdinal(AtomOf(control.controlClass));
        // An icon static names its icon resource by number.
        if (control.controlClass == ControlClass::Static && (control.style & SS_TYPEMASK) == SS_ICON) {
            // The number takes the place of the text, so such a control's text is not written.
            out.PutOrdinal(static_cast<std::uint16_t>(control.iconResource));
        } else {
            out.PutText(control.text);
        }
        out.Put16(0);  // no creation data
    }
    return out.Take();
}

}  // namespace zandrel
