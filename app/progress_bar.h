#pragma once

#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>

class QStyleOptionProgressBar;

// A progress bar that stays an empty bar when its range is empty, where Qt would draw a
// busy animation, and whose new value is painted with the window's next paint.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Has the bar paint, under itself, what `backdrop` (a widget behind it, such as a picture
    // that does not change) shows there, so that a change of the bar repaints the bar alone.
    void setBackdrop(QWidget* backdrop);

    // Sets the value at once through QProgressBar::setValue, but leaves the painting to the
    // window's next paint, where QProgressBar repaints at once. It hides QProgressBar's
    // setValue, which is not virtual: called through a QProgressBar pointer, the value is set
    // alike and painted at once.
    void setValue(int value);

    // The text only where it is shown: QProgressBar formats its numbers on every change of the
    // value, even while the text is hidden.
    QString text() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct GrooveKey {
        QSize size;
        QPoint at;
        QStyle::State state;
        qint64 palette = 0;
        bool operator==(const GrooveKey&) const = default;
    };

    // The backdrop under the bar with the style's empty groove over it, drawn once.
    const QPixmap& groove(const QStyleOptionProgressBar& option);

    QPointer<QWidget> backdrop_;
    QPixmap groove_;
    GrooveKey grooveKey_;
};
