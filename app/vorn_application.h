#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is caught here and reported
// in the default error box, from which the person either goes on or ends the program.
class VornApplication : public QApplication {
    Q_OBJECT

public:
    VornApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The box shown for an escaped error; returns only when the person chose to go on.
    static void ShowDefaultErrorBox(const QString& message);

    // Switches Qt's density scaling off whatever the environment asks for, so that the window
    // keeps its stored pixels on every screen. Must run before the application object exists.
    static void switchOffDensityScaling();
};
