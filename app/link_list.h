#pragma once

#include <QListView>
#include <QStringListModel>

class LinkLineDelegate;

// The read-only list of links, one per line. The person can scroll it, select lines and copy
// them (Ctrl+C or the context menu), but not change them. Only the lines in view are laid out,
// so a list of hundreds of thousands of links fills at once.
class LinkList : public QListView {
    Q_OBJECT

public:
    explicit LinkList(QWidget* parent = nullptr);

    void appendLines(const QStringList& lines);
    QStringList lines() const { return model_.stringList(); }
    int count() const { return model_.rowCount(); }
    void clear();

    // The selected lines in list order, joined by line breaks.
    QString selectedText() const;
    void copySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStringListModel model_;
    LinkLineDelegate* delegate_;
};
