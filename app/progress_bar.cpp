/*
 * Paints a QProgressBar itself in two cases. With an empty range it draws an empty bar in place of
 * Qt's busy indicator. With a backdrop set, it caches the backdrop under the bar with the groove
 * over it in a pixmap. Each paint then draws only the contents and the label over the cache.
 * Otherwise QProgressBar paints as usual.
 */
#include "progress_bar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {}

void ProgressBar::setBackdrop(QWidget* backdrop) {
    backdrop_ = backdrop;
    // The old cache shows the previous backdrop, so it is dropped.
    groove_ = QPixmap();
    // An opaque bar tells Qt it covers its whole rectangle, so the widgets behind it are not
    // repainted with it.
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop != nullptr);
    update();
}

QString ProgressBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }

void ProgressBar::paintEvent(QPaintEvent* event) {
    if (minimum() != maximum() && !backdrop_) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (minimum() == maximum()) {
        // A range of 5 to 5 becomes 5 to 6 at 5, which the style draws as 0%.
        option.maximum = option.minimum + 1;
        option.progress = option.minimum;
    }
    QStylePainter painter(this);
    if (!backdrop_) {
        painter.drawControl(QStyle::CE_ProgressBar, option);
        return;
    }
    // The groove, the contents and the label, as the style puts a whole bar together.
    painter.drawPixmap(0, 0, groove(option));
    QStyleOptionProgressBar part = option;
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    painter.drawControl(QStyle::CE_ProgressBarContents, part);
    if (option.textVisible) {
        part.rect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        painter.drawControl(QStyle::CE_ProgressBarLabel, part);
    }
}

const QPixmap& ProgressBar::groove(const QStyleOptionProgressBar& option) {
    // The bar's offset inside the backdrop, taken through the common window, so the backdrop need
    // not be the bar's parent.
    const QPoint at = mapTo(window(), QPoint()) - backdrop_->mapTo(window(), QPoint());
    const GrooveKey key{size(), at, option.state, option.palette.cacheKey()};
    // Rebuilt only when the size, position, state or palette changes.
    if (!groove_.isNull() && key == grooveKey_)
        return groove_;

    grooveKey_ = key;
    // Sized in device pixels, so the groove stays sharp on high-density screens.
    groove_ = QPixmap(size() * devicePixelRatio());
    groove_.setDevicePixelRatio(devicePixelRatio());
    QPainter painter(&groove_);
    // Renders only the part of the backdrop under the bar, with its background.
    backdrop_->render(&painter, QPoint(), QRegion(QRect(at, size())), QWidget::DrawWindowBackground);
    QStyleOptionProgressBar part = option;
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &part, &painter, this);
    return groove_;
}
