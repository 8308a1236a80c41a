#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `lookAndClose` on the next modal dialog once it is open; it must close the dialog.
inline void WhenModalOpens(std::function<void(QWidget*)> lookAndClose) {
    QTimer::singleShot(0, [lookAndClose] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            WhenModalOpens(lookAndClose);
            return;
        }
        lookAndClose(modal);
    });
}
