// Acting on a modal window from inside its event loop: the call that opens it
// returns only when it ends, so a test queues what it does there first. For
// the GUI tests (they link Qt's Test module).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// Once a modal window of type T is open, `act` runs on it (and ends it). No
// such window within five seconds fails the test.
template <class T = QWidget>
void WhenModalOpens(std::function<void(T&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        T* window = nullptr;
        const bool open = QTest::qWaitFor(
            [&] {
                window = qobject_cast<T*>(QApplication::activeModalWidget());
                return window != nullptr;
            },
            5000);
        if (!open) {
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " opened";
            return;
        }
        act(*window);
    });
}
