#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Runs `inspect` on the modal window of type W once the backend's own
// services show it; `inspect` must end it. Such a window runs its own event
// loop, so nothing but that loop can reach it.
template <typename W>
void WhenShown(std::function<void(W&)> inspect) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, inspect] {
        W* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window == nullptr && ++*tries < 1000) return;
        timer->stop();
        timer->deleteLater();
        if (window == nullptr) {
            ADD_FAILURE() << "no modal window came up";
            return;
        }
        inspect(*window);
    });
    timer->start();
}
