// The month grid: one month in seven weekday columns under a header row, one day
// selected. It holds the date the whole program works on and announces every
// change through changed(), once, after laying the month out again.
#pragma once

#include "month/date_core.h"
#include "month/month_grid_model.h"
#include "month/stored_color.h"
#include "platform/host.h"

#include <QBasicTimer>
#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

namespace velorin {

class GridLabelCache;
class MonthGridModel;
struct DevicePixels;
struct GridPixels;

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    // Starts on today's date from `today`, useCurrentDate true, startOfWeek 0;
    // fires nothing. `today` is read again only when useCurrentDate is switched on.
    explicit MonthGrid(QWidget* parent = nullptr, host::Clock today = host::today);
    ~MonthGrid() override;

    // Date parts (month and day start at 1). The setters ignore a value below 1, a
    // month above 12, a day beyond the shown month and the present value; a date
    // that cannot be formed throws ConvertError and changes nothing.
    int year() const;
    int month() const;
    int day() const;
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    DateValue selectedDate() const;

    // One year or month back or forward; see the model for the 29 February and
    // 31st rules. Past either end of the range they throw ConvertError, except
    // yearBack in year 1, which changes nothing.
    void yearBack();
    void yearForward();
    void monthBack();
    void monthForward();

    int startOfWeek() const;
    void setStartOfWeek(int weekday);
    bool useCurrentDate() const;
    void setUseCurrentDate(bool use);

    // Background of the week rows and of the leftover strip.
    StoredColor color() const;
    void setColor(StoredColor color);
    // Colour of all cell text but the highlighted cell's. The face, size and style
    // are the widget's font(); setFontName cuts a face to 31 characters and ignores
    // an empty one.
    StoredColor fontColor() const;
    void setFontColor(StoredColor color);
    void setFontName(const QString& face);

    const MonthGridModel& model() const;

    // The resize rule's cell size, header row included: (client width - 6) / 7 and
    // (client height - 6) / 7, where the client area lies inside a 2-pixel edge.
    int columnWidth() const { return columnWidth_; }
    int rowHeight() const { return rowHeight_; }
    // A cell in widget coordinates; column 0..6, row 0 (header)..6.
    QRect cellRect(int column, int row) const;
    // The label a cell shows: the weekday's short name in the header row, the day
    // number in a day cell, empty in a blank cell.
    QString cellText(int column, int row) const;
    QSize sizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::unique_ptr<MonthGridModel> model_;
    StoredColor color_ = kDefaultGridColor;
    StoredColor fontColor_ = 0;
    int columnWidth_ = 0;
    int rowHeight_ = 0;
    // Selecting: from a left press until its release; the step timer runs once the
    // pointer has been over the week rows.
    bool selecting_ = false;
    QPoint pointer_;
    QBasicTimer stepTimer_;
    // Cell labels laid out once per font.
    std::unique_ptr<GridLabelCache> labels_;

    // Layout (month_grid.cpp).
    QRect clientRect() const;
    void applyResizeRule();
    bool isActiveControl() const;

    // Input (month_grid_input.cpp).
    // The week-row cell under `pos` (a line counts with the cell before it); none
    // over the header row, past the last column or row, or outside the grid.
    std::optional<GridCell> weekCellAt(QPoint pos) const;
    // The logical pixel under the pointer at `pos`, as painting places the pixels.
    QPoint paintedPixelAt(QPointF pos) const;
    // Where the step timer moves the current cell for a pointer at `pos`: -1, 0 or 1
    // per axis; (0, 0) over the week rows.
    QPoint stepDirection(QPoint pos) const;
    void stopSelecting();

    // Painting (month_grid_paint.cpp). A new font empties the label cache.
    void changeEvent(QEvent* event) override;
    void paintClientEdge(QPainter& painter, const DevicePixels& device) const;
    void paintLines(QPainter& painter, const GridPixels& device) const;
    // One cell from the model: its fill, its label and, on the current cell while
    // the grid is the active control, the focus rectangle.
    void paintCell(QPainter& painter, const GridPixels& device, GridCell cell) const;
    // `label` centred in `box` in `ink`, clipped to the box where it reaches out.
    void paintLabel(QPainter& painter, const GridPixels& device, const QRect& box,
                    const QString& label, const QColor& ink) const;
    void paintLeftover(QPainter& painter, const GridPixels& device) const;
};

} // namespace velorin
