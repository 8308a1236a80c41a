// Starts as the program does, builds the main window and prints what a screen's density could
// change: the window's size in device pixels and the size of every label that takes the size
// of its text. A window test runs it under the settings a person's desktop may make.
#include <QLabel>
#include <QTextStream>

#include "vorn.h"
#include "vorn_application.h"

int main(int argc, char** argv) {
    VornApplication application(argc, argv);
    TForm1 window;
    window.show();
    QApplication::processEvents();

    QTextStream out(stdout);
    const QSize devicePixels = window.size() * window.devicePixelRatio();
    out << "window " << devicePixels.width() << "x" << devicePixels.height() << "\n";
    const QLabel* const autoSized[] = {window.Label1, window.Label2, window.Label3, window.Label4};
    for (const QLabel* label : autoSized)
        out << label->objectName() << " " << label->width() << "x" << label->height() << "\n";
    return 0;
}
