/*
 * Implements the window's dialogs with modal Qt boxes parented to the owner widget. Each call
 * blocks in exec until the person closes the box. Only SelectDirectory reports a cancel as such;
 * InputBox then returns its default text.
 */
#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>

QtDialogs::QtDialogs(QWidget* owner) : owner_(owner) {}

QString QtDialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    // Any close other than accepting, Escape and the close button included, returns defaultText.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : defaultText;
}

void QtDialogs::MessageDlg(const QString& caption, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner_);
    // Plain text format, so markup-like characters in the message are shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtDialogs::SelectDirectory(const QString& title) {
    QFileDialog dialog(owner_, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Nothing is returned both for a cancel and for an accept with no selection.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::OpenAddress(const QString& address) {
    // TolerantMode lets QUrl correct common mistakes, such as unencoded spaces, instead of
    // rejecting the address.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}
