#pragma once

#include <QApplication>

class QtStartEnvironment;

// The application object. Qt builds it under QtStartEnvironment's settings, which it then
// gives back. An error that escapes an event handler is caught here and reported in the default
// error box, from which the person either goes on or ends the program.
class VornApplication : public QApplication {
    Q_OBJECT

public:
    VornApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The box shown for an escaped error; returns only when the person chose to go on.
    static void showDefaultErrorBox(const QString& message);

private:
    VornApplication(int& argc, char** argv, QtStartEnvironment startEnvironment);
};
