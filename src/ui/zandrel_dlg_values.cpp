/*
 * Turns the dialog's contents into plain values for image generation and list saving: the version
 * text into numbers, the list box into SourceItem records in display order.
 */
#include "image/version_text.h"
#include "payload/source_walk.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

bool CZandrelDlg::ParseVersion(std::vector<std::int32_t>& numbers) {
    ReadControls();
    // The result tells whether the text parsed; OnBnClickedGenerate goes on either way.
    return ParseVersionText(m_version, numbers);
}

std::vector<SourceItem> CZandrelDlg::SourceItems() const {
    std::vector<SourceItem> items;
    const int count = m_sourceList.GetCount();
    for (int i = 0; i < count; ++i) {
        SourceItem item;
        m_sourceList.GetText(i, item.path);
        // This must match the type AppendSourceItem stored; a null pointer makes the item a File.
        const auto* kind = static_cast<const std::int32_t*>(m_sourceList.GetItemDataPtr(i));
        // Any kind other than Directory counts as File.
        item.kind = kind != nullptr && *kind == static_cast<std::int32_t>(SourceKind::Directory) ? SourceKind::Directory
                                                                                                 : SourceKind::File;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace zandrel
