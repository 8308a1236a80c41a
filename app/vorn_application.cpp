#include "vorn_application.h"

#include <QMessageBox>
#include <exception>

#include "qt_start_environment.h"
#include "unfinished_download_removal.h"

// The argument sets the start environment before the QApplication base is built.
VornApplication::VornApplication(int& argc, char** argv) : VornApplication(argc, argv, QtStartEnvironment()) {}

VornApplication::VornApplication(int& argc, char** argv, QtStartEnvironment startEnvironment)
    : QApplication(argc, argv) {
    // Qt has read the settings it starts with; the rest of the program and the programs it
    // starts see the person's own.
    startEnvironment.restore();
}

bool VornApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showDefaultErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        showDefaultErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

void VornApplication::showDefaultErrorBox(const QString& message) {
    QString text = message;
    if (!text.endsWith(u'.'))
        text += u'.';
    text += QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");

    QMessageBox box(QMessageBox::Critical, applicationName(), text, QMessageBox::Ok | QMessageBox::Abort);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (box.exec() == QMessageBox::Abort)
        endAtOnce();
}
