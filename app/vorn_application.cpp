#include "vorn_application.h"

#include <QMessageBox>
#include <cstdlib>
#include <exception>

#include "unfinished_download_removal.h"

VornApplication::VornApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VornApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowDefaultErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowDefaultErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

void VornApplication::ShowDefaultErrorBox(const QString& message) {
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

void VornApplication::switchOffDensityScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // These scale the window even with the scaling above switched off.
    for (const char* factor : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(factor);
}
