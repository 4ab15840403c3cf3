#pragma once

#include <QString>
#include <QWidget>

#include "dialog_layer/win_types.h"

namespace zandrel {

// A window handle of the Qt backend is the address of its widget.
inline QWidget* WidgetOf(HWND window) {
    return reinterpret_cast<QWidget*>(window);
}
inline HWND HandleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

// The text a control shows, whatever kind of control it is.
QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);

// Control identifiers and window styles live on the widgets as properties.
inline constexpr const char* kControlIdProperty = "controlId";
inline constexpr const char* kWindowStyleProperty = "windowStyle";

}  // namespace zandrel
