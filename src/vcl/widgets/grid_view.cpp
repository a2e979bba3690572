/*
 * Draws the database grid's cells itself inside a sunken frame, and turns keys, clicks, wheel
 * notches and scroll-bar actions into moves of the grid's current record. Top record, rows on
 * screen, row heights, shown columns and options are read from TDBGrid on each paint, so the view
 * keeps none of them; its own state is the wheel remainder and the scroll bar. placeScrollBar puts
 * the bar over the right edge of the contents rect, and cellArea leaves it out while it is
 * visible. Painting, clicks and the accessible row rectangles all measure from that area. Resizes
 * reach the grid through layoutChanged, and focus loss through focusLeft.
 */
#include "vcl/widgets/grid_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "vcl/data/dataset.h"
#include "vcl/data/field.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/grid_indicator.h"
#include "vcl/widgets/one_line_text.h"

namespace vcl {

namespace {

// Pixel width of the indicator column, drawn left of the data while dgIndicator is set.
constexpr int indicatorWidth = 11;
constexpr int textOffset = 2;  // the text starts 2 pixels right of and 2 pixels below the cell's corner

// As much of a row's text, on one line, as a cell of that width shows: however long a question is, only
// about what can be seen is shaped and drawn.
QString visiblePart(const std::string& text, const QFontMetrics& metrics, int width)
{
    // Starts from how many characters should fit, at least 16; for example, width 200 with an
    // average character width of 7 gives 28.
    qsizetype length = std::max(16, width / std::max(1, metrics.averageCharWidth()));
    for (;;) {
        QString line = oneLineText(text, length);
        // Stops once the text ran out before the limit or the cut text already overflows the
        // width; otherwise the limit doubles, 28, 56, 112, so a long text is cut after a few
        // rounds.
        if (line.size() < length || metrics.horizontalAdvance(line) > width)
            return line;
        length *= 2;
    }
}

// A raised edge inside a fixed cell: light on the top and left, shadow on the bottom and right.
void drawRaisedEdge(QPainter& painter, const QRect& cell)
{
    // A cell narrower or lower than 2 pixels has no room for both edges, so nothing is drawn.
    if (cell.width() < 2 || cell.height() < 2)
        return;
    painter.fillRect(cell.left(), cell.top(), cell.width(), 1, toQColor(clBtnHighlight));
    painter.fillRect(cell.left(), cell.top(), 1, cell.height(), toQColor(clBtnHighlight));
    painter.fillRect(cell.left(), cell.bottom(), cell.width(), 1, toQColor(clBtnShadow));
    painter.fillRect(cell.right(), cell.top(), 1, cell.height(), toQColor(clBtnShadow));
}

}  // namespace

GridView::GridView(TDBGrid& grid) : grid_(grid), scrollBar_(new QScrollBar(Qt::Vertical, this))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole cell area itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    // The filter lets a click on the bar give the list the focus, since the bar never takes the
    // focus itself.
    scrollBar_->installEventFilter(this);
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &GridView::scrollBarAction);
    connect(scrollBar_, &QScrollBar::sliderReleased, this, &GridView::scrollBarReleased);
}

QRect GridView::cellArea() const
{
    QRect area = contentsRect();
    // isVisibleTo rather than isVisible, so the area is right even while the view itself is
    // hidden.
    if (scrollBar_->isVisibleTo(this))
        area.setRight(scrollBar_->geometry().left() - 1);
    return area;
}

void GridView::placeScrollBar(bool visible)
{
    const QRect inside = contentsRect();
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
    // The geometry is set even when visibility stays the same, so the bar follows resizes; the
    // repaint happens only when the cell area's width changes.
    scrollBar_->setGeometry(inside.right() + 1 - width, inside.top(), width, inside.height());
    if (visible != scrollBar_->isVisibleTo(this)) {
        scrollBar_->setVisible(visible);
        update();
    }
}

void GridView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);  // the sunken border
    QPainter painter(this);
    const QRect area = cellArea();
    painter.setClipRect(area);
    // From here on, coordinates are relative to the cell area's corner and clipped to it.
    painter.translate(area.topLeft());
    const int width = area.width();
    const int height = area.height();

    const TDBGridOptions& options = grid_.Options();
    const bool colLines = options.Contains(TDBGridOption::dgColLines);
    const bool rowLines = options.Contains(TDBGridOption::dgRowLines);
    const int colLine = colLines ? 1 : 0;
    const int rowLine = rowLines ? 1 : 0;
    const int indicator = options.Contains(TDBGridOption::dgIndicator) ? indicatorWidth : 0;
    // Data columns start after the indicator and its vertical line, or at 0 without an indicator.
    const int dataLeft = indicator ? indicator + colLine : 0;

    const QColor window = toQColor(grid_.Color());
    const QColor face = toQColor(clBtnFace);
    const QColor fixedLine = toQColor(clWindowFrame);
    const QColor dataLine = toQColor(clBtnFace);
    painter.fillRect(0, 0, width, height, window);

    const auto columns = grid_.shownColumns();
    const int titleHeight = grid_.titleRowHeight();

    // The title row: the indicator's corner cell, then one cell per column with its title.
    if (titleHeight > 0) {
        // The row line takes the last pixel of the height; for example, title height 20 with row
        // lines gives 19-pixel cells and a line at y 19.
        const int cellHeight = titleHeight - rowLine;
        const QFont titleFont = grid_.TitleFont().toQFont();
        const QFontMetrics metrics(titleFont);
        painter.setFont(titleFont);
        if (indicator) {
            const QRect corner(0, 0, indicator, cellHeight);
            painter.fillRect(corner, face);
            drawRaisedEdge(painter, corner);
            painter.fillRect(indicator, 0, colLine, titleHeight, fixedLine);
        }
        int x = dataLeft;
        for (const auto& column : columns) {
            // Columns starting past the right edge are not drawn.
            if (x >= width)
                break;
            const QRect cell(x, 0, column.width, cellHeight);
            painter.fillRect(cell, face);
            drawRaisedEdge(painter, cell);
            painter.save();
            // Clipped one pixel inside the cell, so the title never covers its shadow edges.
            painter.setClipRect(cell.adjusted(0, 0, -1, -1), Qt::IntersectClip);
            painter.setPen(toQColor(grid_.TitleFont().Color()));
            painter.drawText(QPoint(x + textOffset, textOffset + metrics.ascent()), QString::fromStdString(column.title));
            painter.restore();
            painter.fillRect(x + column.width, 0, colLine, titleHeight, fixedLine);
            x += column.width + colLine;
        }
        // The line under the titles ends at the last drawn column or at the area's right edge,
        // whichever comes first.
        painter.fillRect(0, cellHeight, std::min(width, x), rowLine, fixedLine);
    }

    // The rows: those of the result on screen, or one blank row while there are none.
    const TDataSet* data = grid_.dataSet();
    const int rows = grid_.rowsOnScreen();
    // With no rows on screen one blank row is still drawn; its record is -1, and it counts as
    // current only for the indicator mark, never for the highlight.
    const int drawnRows = std::max(1, rows);
    const int rowHeight = grid_.dataRowHeight();
    const int cellHeight = rowHeight - rowLine;
    const int current = grid_.currentRecord();
    const int top = grid_.topRecord();
    const GridIndicator mark = grid_.indicator();
    // The current row is highlighted only while the view has the focus, unless
    // dgAlwaysShowSelection is set.
    const bool highlight = hasFocus() || options.Contains(TDBGridOption::dgAlwaysShowSelection);
    const QFont rowFont = grid_.Font().toQFont();
    const QFontMetrics metrics(rowFont);
    painter.setFont(rowFont);
    for (int i = 0; i < drawnRows; ++i) {
        const int y = titleHeight + i * rowHeight;
        if (y >= height)
            break;
        const int record = rows > 0 ? top + i : -1;
        const bool isCurrent = rows > 0 ? record == current : i == 0;
        if (indicator) {
            const QRect cell(0, y, indicator, cellHeight);
            painter.fillRect(cell, face);
            drawRaisedEdge(painter, cell);
            if (isCurrent && mark != GridIndicator::None) {
                // The mark sits against the right of the indicator cell, one pixel in, and is
                // centred vertically.
                const QPoint at(indicator - 1 - indicatorMarkWidth, y + (cellHeight - indicatorMarkHeight) / 2);
                paintIndicatorMark(painter, at, mark, toQColor(clBtnText));
            }
            painter.fillRect(indicator, y, colLine, rowHeight, fixedLine);
            painter.fillRect(0, y + cellHeight, indicator, rowLine, fixedLine);
        }
        const bool selected = isCurrent && record >= 0 && highlight;
        int x = dataLeft;
        for (const auto& column : columns) {
            if (x >= width)
                break;
            const QRect cell(x, y, column.width, cellHeight);
            painter.fillRect(cell, selected ? toQColor(clHighlight) : window);
            if (record >= 0 && column.field && data) {
                painter.save();
                painter.setClipRect(cell, Qt::IntersectClip);
                painter.setPen(selected ? toQColor(clHighlightText) : toQColor(grid_.Font().Color()));
                // The text itself, for long-text columns too: a list of questions shows the questions.
                painter.drawText(QPoint(x + textOffset, y + textOffset + metrics.ascent()),
                                 visiblePart(data->textAt(record, *column.field), metrics,
                                             std::min(column.width, width - x) - textOffset));
                painter.restore();
            }
            painter.fillRect(x + column.width, y, colLine, rowHeight, dataLine);
            painter.fillRect(x, y + cellHeight, column.width + colLine, rowLine, dataLine);
            x += column.width + colLine;
        }
    }
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Lets the grid redo its layout for the new size.
    grid_.layoutChanged();
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int current = grid_.currentRecord();
    const int top = grid_.topRecord();
    // A page is the grid's visible row capacity.
    const int page = grid_.visibleRowCapacity();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // Ctrl+Up goes to the top row on screen and plain Up or Left one record back; Ctrl+Left
        // does nothing.
        if (ctrl && event->key() == Qt::Key_Up)
            grid_.moveToRecord(top);
        else if (!ctrl)
            grid_.moveBy(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (ctrl && event->key() == Qt::Key_Down)
            grid_.moveToRecord(top + std::max(0, grid_.rowsOnScreen() - 1));
        else if (!ctrl)
            grid_.moveBy(1);
        break;
    case Qt::Key_PageUp:
        if (ctrl)
            grid_.moveToRecord(top);
        else
            grid_.moveBy(-page);
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            grid_.moveToRecord(top + std::max(0, grid_.rowsOnScreen() - 1));
        else
            grid_.moveBy(page);
        break;
    case Qt::Key_Home: grid_.moveFirst(); break;
    case Qt::Key_End: grid_.moveLast(); break;
    // Escape asks the grid to cancel the change, and Ctrl+Delete to delete the current record;
    // plain Delete does nothing.
    case Qt::Key_Escape: grid_.cancelChange(); break;
    case Qt::Key_Delete:
        if (ctrl)
            grid_.deleteCurrent();
        break;
    default:
        // Nothing else does anything in the list; the key goes no further either.
        (void)current;
        break;
    }
    // Every key is accepted, so none reaches the parent widget.
    event->accept();
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QRect area = cellArea();
    const QPoint at = event->position().toPoint() - area.topLeft();
    const int titleHeight = grid_.titleRowHeight();
    // Clicks on the title row, outside the cell area or with a zero row height only take the
    // focus.
    if (at.y() < titleHeight || grid_.dataRowHeight() <= 0 || !area.contains(event->position().toPoint()))
        return;  // the title row: focus only, no sorting, no sizing
    // For example, title height 20, row height 18 and a click 60 pixels into the area give row (60
    // - 20) / 18 = 2, that is top record + 2; a click below the last shown row moves nothing.
    const int row = (at.y() - titleHeight) / grid_.dataRowHeight();
    if (row < grid_.rowsOnScreen())
        grid_.moveToRecord(grid_.topRecord() + row);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click acts as a second press and nothing more.
    mousePressEvent(event);
}

void GridView::wheelEvent(QWheelEvent* event)
{
    // One notch moves the current row by one row at most; the list never scrolls by itself.
    wheelRemainder_ += event->angleDelta().y();
    const int notch = QWheelEvent::DefaultDeltasPerStep;
    // Deltas add up across events, so the small steps of a touchpad count once they reach one
    // notch of 120; for example, 150 moves up one row and keeps 30.
    if (wheelRemainder_ >= notch) {
        wheelRemainder_ %= notch;
        grid_.moveBy(-1);
    } else if (wheelRemainder_ <= -notch) {
        // The same for downward deltas, keeping the sign: -250 moves one row down and keeps -10,
        // so at most one row moves per event.
        wheelRemainder_ = -(-wheelRemainder_ % notch);
        grid_.moveBy(1);
    }
    event->accept();
}

void GridView::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void GridView::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    // The grid learns of the focus loss first, then the repaint drops the highlight unless
    // dgAlwaysShowSelection is set.
    grid_.focusLeft();
    update();
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the scroll bar gives the list the focus.
    if (watched == scrollBar_ && event->type() == QEvent::MouseButtonPress)
        setFocus(Qt::MouseFocusReason);
    // The event still goes on to the scroll bar.
    return QFrame::eventFilter(watched, event);
}

void GridView::scrollBarAction(int action)
{
    const int top = grid_.topRecord();
    const int rows = grid_.rowsOnScreen();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        // A step down makes the first record below the screen current; for example, top 10 with 8
        // rows gives record 18. With nothing below, it moves to the last record.
        if (top + rows < grid_.recordCount())
            grid_.moveToRecord(top + rows);
        else
            grid_.moveLast();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        // A step up makes the record just above the screen current, or the first record at the
        // top.
        if (top > 0)
            grid_.moveToRecord(top - 1);
        else
            grid_.moveFirst();
        break;
    case QAbstractSlider::SliderPageStepAdd: grid_.moveBy(grid_.visibleRowCapacity()); break;
    case QAbstractSlider::SliderPageStepSub: grid_.moveBy(-grid_.visibleRowCapacity()); break;
    case QAbstractSlider::SliderToMinimum: grid_.moveFirst(); break;
    case QAbstractSlider::SliderToMaximum: grid_.moveLast(); break;
    default:
        return;  // dragging moves nothing until the thumb is let go
    }
    // Sets the bar again from the grid's new position.
    grid_.updateScrollBar();
}

void GridView::scrollBarReleased()
{
    const int count = grid_.recordCount();
    if (count <= 0)
        return;
    // Slider positions count records from 1, so a position of 25 makes record 24 current; the
    // clamp keeps any position within 1 and the record count.
    const int target = std::clamp(scrollBar_->sliderPosition(), 1, count);
    grid_.moveToRecord(target - 1);
    grid_.updateScrollBar();
}

}  // namespace vcl
