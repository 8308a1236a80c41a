#pragma once

#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>

class QStyleOptionProgressBar;

// A progress bar that stays an empty bar when its range is empty, where Qt would draw a
// busy animation. A new value is painted as QProgressBar paints it; when the paint comes is the
// window's to decide (RepaintPacer).
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Has the bar paint, under itself, what `backdrop` (a widget behind it, such as a picture
    // that does not change) shows there, so that a change of the bar repaints the bar alone.
    void setBackdrop(QWidget* backdrop);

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
