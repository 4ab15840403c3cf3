#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace zandrel {

// Calls `show`, which opens a modal window of type W through the backend's
// own services and waits for it, and runs `inspect` on that window once it is
// up; `inspect` must end it. Such a window runs its own event loop, so
// nothing but that loop can reach it: a timer of this thread looks for the
// window until it comes, and goes when `show` returns.
template <typename W>
void WhileShown(const std::function<void()>& show, const std::function<void(W&)>& inspect) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        W* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window == nullptr) return;
        timer.stop();
        seen = true;
        inspect(*window);
    });
    timer.start();
    show();
    timer.stop();
    if (!seen) ADD_FAILURE() << "no modal window came up";
}

}  // namespace zandrel
