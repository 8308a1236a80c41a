/*
 * Runs the Qt-backed dialogs and the application's default error box for real. Each modal is
 * answered from the callback handed to WhenModalOpens before the call that opens it. The tests
 * check the caption, the text, the buttons and the returned value.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "dialogs.h"
#include "vorn_application.h"
#include "when_modal_opens.h"

TEST(QtDialogs, MessageBoxShowsServerTextAsPlainText) {
    QtDialogs dialogs(nullptr);
    WhenModalOpens([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Vorn by Oxblen");
        EXPECT_EQ(box->text(), "HTTP Error: HTTP/1.1 500 <b>oops</b>");
        // PlainText shows the markup in the server's status line literally instead of rendering
        // it.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.MessageDlg("Vorn by Oxblen", "HTTP Error: HTTP/1.1 500 <b>oops</b>", QMessageBox::Critical);
}

TEST(QtDialogs, InputBoxReturnsTheTextUntrimmedOrTheDefaultOnCancel) {
    QtDialogs dialogs(nullptr);
    WhenModalOpens([](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), "Vorn by Oxblen");
        EXPECT_EQ(input->labelText(), "Please enter media URL");
        // The leading and trailing spaces must come back unchanged, so InputBox does no trimming.
        input->setTextValue("  http://a.test/ ");
        input->accept();
    });
    EXPECT_EQ(dialogs.InputBox("Vorn by Oxblen", "Please enter media URL", ""), "  http://a.test/ ");

    // Rejecting the dialog must return the default text passed in.
    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.InputBox("Vorn by Oxblen", "Please enter media URL", ""), "");
}

TEST(DefaultErrorBox, ReportsAnEscapedErrorAndLetsThePersonGoOn) {
    QObject thrower;
    QString shown;
    QString caption;
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        shown = box->text();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        EXPECT_NE(box->button(QMessageBox::Abort), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    // The timer slot's throw reaches the default error box. The 50 ms timer exits with 0 only if
    // the loop kept running after OK; the 2-second timer exits with 1 as a fallback.
    QTimer::singleShot(0, &thrower, [] { throw std::runtime_error("Something broke"); });
    QTimer::singleShot(2000, qApp, [] { QCoreApplication::exit(1); });
    QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });

    EXPECT_EQ(QApplication::exec(), 0) << "the event loop goes on after OK";
    EXPECT_EQ(caption, "Vorn");
    // The box adds a period after the error's message, followed by the two choices it offers.
    EXPECT_EQ(shown, "Something broke.\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}
