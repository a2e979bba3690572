/*
 * Exposes the grid's list view to screen readers as a list whose first children are the rows on
 * screen, followed by the widget's own children such as the scroll bar. Each row is a light
 * GridRowAccessible, made on demand and kept by its registered id in rows_. The grid calls
 * announceGridChange after it moves, scrolls or replaces its result. shownChanged then drops rows
 * that left the screen, announces new rows and changed names and descriptions, and moves the
 * selection and focus events to the current row. shownTop_, shownRows_, current_ and description_
 * hold what readers were last told, so only differences are sent.
 */
#include "vcl/widgets/grid_accessible.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include "vcl/data/dataset.h"
#include "vcl/data/field.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/grid_view.h"
#include "vcl/widgets/one_line_text.h"

namespace vcl {

namespace {

// One row on screen. It reads everything from the list when asked, so it never shows stale text; the
// list drops it when its record leaves the screen or the result is replaced.
class GridRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Takes the current name and description as already announced, so a row made while shown sends
    // no change event until its text actually differs.
    GridRowAccessible(GridView& view, int record)
        : view_(&view), record_(record), announcedName_(name()), announcedDescription_(description())
    {
    }

    int record() const noexcept { return record_; }

    // Whether the name or the description differ from what readers were last told; notes the new ones.
    bool nameChanged() { return takeChange(announcedName_, name()); }
    bool descriptionChanged() { return takeChange(announcedDescription_, description()); }

    // Once the view is destroyed the QPointer goes null, and from then on every query returns an
    // empty result.
    bool isValid() const override { return !view_.isNull(); }
    // No QObject backs a row, so Qt cannot reach it from an object; it is found only through the
    // list's child methods and its registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    // A row is a leaf: its cells are not exposed one by one, and their texts are joined into its
    // name instead.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return name();
        case QAccessible::Description: return description();
        default: return {};
        }
    }
    // Rows are read-only to readers, so setting a text is ignored.
    void setText(QAccessible::Text, const QString&) override {}
    // Empty once the record is outside the visible slots; see rowRect.
    QRect rect() const override { return view_ ? GridAccessible::rowRect(*view_, record_) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // A row is selected when its record is the grid's current one, and focused only if the view
    // also has the keyboard focus; with the view gone the state is all clear.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!view_)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.readOnly = true;
        const bool current = GridAccessible::isCurrent(view_->grid(), record_);
        state.selected = current;
        state.focused = current && view_->hasFocus();
        state.invisible = !view_->isVisible();
        state.disabled = !view_->isEnabled();
        return state;
    }

    // Only the action interface is offered; any other interface type yields null.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A reader's "activate": the row becomes current, as a click on it makes it.
    QStringList actionNames() const override { return {QAccessibleActionInterface::setFocusAction()}; }
    void doAction(const QString& action) override
    {
        // A dead view or any action other than set-focus does nothing; otherwise the view takes
        // the focus first, then the record becomes current.
        if (!view_ || action != QAccessibleActionInterface::setFocusAction())
            return;
        view_->setFocus(Qt::OtherFocusReason);
        GridAccessible::makeCurrent(view_->grid(), record_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Built fresh on each call from the data set, so it matches whatever the grid shows now.
    QString name() const { return view_ ? GridAccessible::rowName(view_->grid(), record_) : QString(); }
    QString description() const
    {
        return view_ ? GridAccessible::rowDescription(view_->grid(), record_) : QString();
    }
    // Returns true only on a difference and stores the new text, so each change is reported once:
    // a second call with the same text returns false.
    static bool takeChange(QString& announced, const QString& now)
    {
        if (announced == now)
            return false;
        announced = now;
        return true;
    }

    QPointer<GridView> view_;
    // The record number in the result, not the slot on screen; the list drops the row once this
    // record leaves the screen.
    int record_;
    QString announcedName_;
    QString announcedDescription_;
};

// Hands the focus to the current row once Qt has told readers that the list itself has it (Qt does so
// after the focus-in event, so the row's turn comes from the event loop).
class GridFocusWatcher : public QObject {
public:
    // Parented to the view, so it is deleted with it; the filter sees every event sent to the
    // view.
    explicit GridFocusWatcher(GridView& view) : QObject(&view), view_(&view) { view.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued so that handFocusToRow runs after Qt has finished the focus-in and told readers
        // about the list; returning false lets the view handle the event as usual.
        if (watched == view_ && event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { handFocusToRow(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void handFocusToRow()
    {
        // By the time the queued call runs, the focus may have moved on or the view may be gone;
        // then no row claims the focus.
        if (!view_ || !view_->hasFocus())
            return;
        if (auto* list = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(view_.data())))
            list->focusEntered();
    }

    QPointer<GridView> view_;
};

// Null for any interface that is not a row, such as the scroll bar's.
GridRowAccessible* asRow(QAccessibleInterface* item)
{
    return dynamic_cast<GridRowAccessible*>(item);
}

}  // namespace

// Result means the whole result was replaced; any other change means the visible part, the current
// record or the indicator may have moved. Nothing happens when the interface Qt returns for the
// view is not a GridAccessible.
void announceGridChange(TDBGrid& grid, GridChange change)
{
    auto* list = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid.view()));
    if (!list)
        return;
    if (change == GridChange::Result)
        list->resultReplaced();
    else
        list->shownChanged();
}

// ---- the list ---------------------------------------------------------------------------------------

GridAccessible::GridAccessible(GridView& view) : QAccessibleWidget(&view, QAccessible::List)
{
    new GridFocusWatcher(view);
    // What readers know from the start: nothing needs announcing until something changes.
    shownTop_ = grid().topRecord();
    shownRows_ = rowsOnScreen();
    current_ = grid().currentRecord();
    description_ = text(QAccessible::Description);
}

GridAccessible::~GridAccessible()
{
    // Only the items' numbers: Qt may have deleted some of them already while it shuts down.
    for (const auto& [record, id] : rows_)
        QAccessible::deleteAccessibleInterface(id);
}

TDBGrid& GridAccessible::grid() const
{
    // The widget is the GridView passed to the constructor, which is why the static cast holds.
    return static_cast<GridView*>(widget())->grid();
}

int GridAccessible::rowsOnScreen() const
{
    return grid().rowsOnScreen();
}

int GridAccessible::childCount() const
{
    // Rows come first, then the widget's own children; for example, 5 rows on screen and one
    // widget child give 6 children.
    return rowsOnScreen() + QAccessibleWidget::childCount();
}

QAccessibleInterface* GridAccessible::child(int index) const
{
    const int rows = rowsOnScreen();
    if (index < 0)
        return nullptr;
    // For example, with top record 40, index 2 is record 42; with 5 rows, index 5 asks the widget
    // for its child 0.
    if (index < rows)
        return rowItem(grid().topRecord() + index);
    return QAccessibleWidget::child(index - rows);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    const int rows = rowsOnScreen();
    // A row counts only if its record is in a visible slot and it is the very item registered for
    // that record; any other row gets -1.
    if (const auto* row = dynamic_cast<const GridRowAccessible*>(child)) {
        const int index = row->record() - grid().topRecord();
        return index >= 0 && index < rows && existingRowItem(row->record()) == child ? index : -1;
    }
    const int index = QAccessibleWidget::indexOfChild(child);
    // The widget's children are shifted past the rows.
    return index < 0 ? -1 : rows + index;
}

// x and y are global, as are the rectangles rowRect returns; the scroll bar's geometry is in view
// coordinates, hence the mapFromGlobal.
QAccessibleInterface* GridAccessible::childAt(int x, int y) const
{
    const GridView& view = *static_cast<GridView*>(widget());
    const int top = grid().topRecord();
    for (int i = 0; i < rowsOnScreen(); ++i)
        if (rowRect(view, top + i).contains(QPoint(x, y)))
            return rowItem(top + i);
    QScrollBar* bar = view.scrollBar();
    if (bar->isVisibleTo(&view) && bar->geometry().contains(view.mapFromGlobal(QPoint(x, y))))
        return QAccessible::queryAccessibleInterface(bar);
    return nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const
{
    const int current = grid().currentRecord();
    const int top = grid().topRecord();
    // The current row is the focus child only while the view has the focus and the record is on
    // screen; otherwise the widget's own rule applies.
    if (widget()->hasFocus() && current >= top && current < top + rowsOnScreen())
        return rowItem(current);
    return QAccessibleWidget::focusChild();
}

QString GridAccessible::text(QAccessible::Text t) const
{
    const TDBGrid& list = grid();
    switch (t) {
    case QAccessible::Name: {
        // An explicit accessible name wins. Otherwise the name is the non-empty titles of the
        // shown columns, joined by spaces, or nothing while titles are hidden.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        // The column titles over the rows.
        if (!list.Options().Contains(TDBGridOption::dgTitles))
            return {};
        QStringList titles;
        for (const auto& column : list.shownColumns())
            if (!column.title.empty())
                titles << QString::fromStdString(column.title);
        return titles.join(QLatin1Char(' '));
    }
    case QAccessible::Description:
        if (!widget()->accessibleDescription().isEmpty())
            return widget()->accessibleDescription();
        // How many rows the result holds, those off screen too; nothing while no result is open.
        if (list.indicator() == GridIndicator::None)
            return {};
        return QStringLiteral("共 %1 条").arg(list.recordCount());
    default: return QAccessibleWidget::text(t);
    }
}

// ---- the rows ---------------------------------------------------------------------------------------

QString GridAccessible::rowName(const TDBGrid& grid, int record)
{
    const TDataSet* data = grid.dataSet();
    // A missing data set or an out-of-range record gives an empty name; each shown column bound to
    // a field adds its text flattened to one line, and columns without a field are skipped.
    if (!data || record < 0 || record >= grid.recordCount())
        return {};
    QStringList texts;
    for (const auto& column : grid.shownColumns())
        if (column.field)
            texts << oneLineText(data->textAt(record, *column.field));
    return texts.join(QLatin1Char(' '));
}

QString GridAccessible::rowDescription(const TDBGrid& grid, int record)
{
    // The indicator's pencil and star, in words.
    if (!isCurrent(grid, record))
        return {};
    // Only the current row gets a description, and only for the Editing and Inserting indicators.
    switch (grid.indicator()) {
    case GridIndicator::Editing: return QStringLiteral("正在修改");
    case GridIndicator::Inserting: return QStringLiteral("新记录");
    default: return {};
    }
}

QRect GridAccessible::rowRect(const GridView& view, int record)
{
    const TDBGrid& grid = view.grid();
    // For example, with top record 10, record 12 is slot 2; with title height 20 and row height 18
    // the row starts 56 pixels below the area's top and is 17 high when row lines take its last
    // pixel.
    const int slot = record - grid.topRecord();
    if (slot < 0 || slot >= grid.rowsOnScreen())
        return {};
    const QRect area = view.cellArea();
    const int rowLine = grid.Options().Contains(TDBGridOption::dgRowLines) ? 1 : 0;
    const QRect row(area.left(), area.top() + grid.titleRowHeight() + slot * grid.dataRowHeight(), area.width(),
                    grid.dataRowHeight() - rowLine);
    // Clipped to the cell area, so a partly shown last row reports only its visible part and a row
    // wholly outside reports an empty rectangle; the result is in global coordinates.
    const QRect shown = row.intersected(area);
    return shown.isEmpty() ? QRect() : QRect(view.mapToGlobal(shown.topLeft()), shown.size());
}

bool GridAccessible::isCurrent(const TDBGrid& grid, int record)
{
    // A negative record is never current, even if currentRecord is negative too.
    return record >= 0 && record == grid.currentRecord();
}

void GridAccessible::makeCurrent(TDBGrid& grid, int record)
{
    grid.moveToRecord(record);
}

QAccessibleInterface* GridAccessible::existingRowItem(int record) const
{
    const auto found = rows_.find(record);
    // An id can outlive its interface; accessibleInterface then yields null and the row counts as
    // absent.
    return found == rows_.end() ? nullptr : QAccessible::accessibleInterface(found->second);
}

// Creates and registers a row lazily and keeps its id per record, so later calls for the same
// record return the same item; the method is const to serve Qt's const queries.
QAccessibleInterface* GridAccessible::rowItem(int record) const
{
    if (QAccessibleInterface* item = existingRowItem(record))
        return item;
    auto* item = new GridRowAccessible(*static_cast<GridView*>(widget()), record);
    rows_[record] = QAccessible::registerAccessibleInterface(item);
    return item;
}

bool GridAccessible::delivering() const
{
    // Events go out only when sink_ is set, which then receives them in place of Qt, or when an
    // assistive technology is active; otherwise no event is built at all.
    return sink_ || QAccessible::isActive();
}

void GridAccessible::send(QAccessibleInterface* item, QAccessible::Event type) const
{
    if (!delivering())
        return;
    QAccessibleEvent event(item, type);
    if (sink_)
        sink_(event);
    else
        QAccessible::updateAccessibility(&event);
}

void GridAccessible::sendForList(QAccessible::Event type) const
{
    if (!delivering())
        return;
    QAccessibleEvent event(widget(), type);
    if (sink_)
        sink_(event);
    else
        QAccessible::updateAccessibility(&event);
}

// With keepOnScreen, rows whose records are in the visible slots stay; with false every row goes.
// A dropped row still registered is announced as destroyed before deletion, and its entry is
// erased either way.
void GridAccessible::dropRows(bool keepOnScreen)
{
    const int top = grid().topRecord();
    const int rows = rowsOnScreen();
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (keepOnScreen && it->first >= top && it->first < top + rows) {
            ++it;
            continue;
        }
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(it->second)) {
            send(item, QAccessible::ObjectDestroyed);  // while it can still tell its parent
            QAccessible::deleteAccessibleInterface(it->second);
        }
        it = rows_.erase(it);
    }
}

void GridAccessible::resultReplaced()
{
    // Even the rows on screen go, since their records now belong to another result.
    dropRows(false);
    // Every row, and the current one, are news now.
    shownTop_ = -1;
    current_ = -1;
    shownChanged();
}

void GridAccessible::shownChanged()
{
    dropRows(true);
    const int top = grid().topRecord();
    const int rows = rowsOnScreen();
    // Only a scroll or a change in the number of rows on screen creates rows; with nothing
    // delivering, none are made here, and rowItem makes them when asked.
    if (top != shownTop_ || rows != shownRows_) {
        shownTop_ = top;
        shownRows_ = rows;
        // Each row new on screen is a new child. (Not one reorder event for the list: Qt 6.4's AT-SPI
        // bridge sends that one with a malformed argument, which readers drop.)
        if (delivering())
            for (int record = top; record < top + rows; ++record)
                if (!existingRowItem(record))
                    send(rowItem(record), QAccessible::ObjectCreated);
    }
    // Rows kept from before compare their text with what was last announced; rows just created
    // took theirs in the constructor and report nothing.
    for (const auto& [record, id] : rows_) {
        GridRowAccessible* row = asRow(QAccessible::accessibleInterface(id));
        if (!row)
            continue;
        if (row->nameChanged())
            send(row, QAccessible::NameChanged);
        if (row->descriptionChanged())
            send(row, QAccessible::DescriptionChanged);
    }
    const QString description = text(QAccessible::Description);
    if (description != description_) {
        description_ = description;
        sendForList(QAccessible::DescriptionChanged);
    }
    // The old current row, if it still has an item, loses the selection; the new one gains it only
    // while on screen, plus Focus while the view has the keyboard focus. current_ changes even
    // when the new record is off screen.
    const int current = grid().currentRecord();
    if (current == current_)
        return;
    if (QAccessibleInterface* previous = existingRowItem(current_))
        send(previous, QAccessible::SelectionRemove);
    current_ = current;
    if (current < top || current >= top + rows || !delivering())
        return;
    QAccessibleInterface* item = rowItem(current);
    send(item, QAccessible::SelectionAdd);
    if (widget()->hasFocus())
        send(item, QAccessible::Focus);
}

// Called by the focus watcher after the list's own focus event; nothing is sent while the current
// record is off screen.
void GridAccessible::focusEntered()
{
    const int current = grid().currentRecord();
    const int top = grid().topRecord();
    if (current >= top && current < top + rowsOnScreen() && delivering())
        send(rowItem(current), QAccessible::Focus);
}

}  // namespace vcl
