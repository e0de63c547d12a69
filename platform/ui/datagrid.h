#pragma once

#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"

#include <QColor>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

class QStandardItemModel;
class QElapsedTimer;

class QPainter;

namespace tarvik {

class DataGrid;
class DataNavigator;
class GroupedRowsModel;
class GroupPanel;

// Buttons of the record navigator under a grid.
enum NavigatorButton : unsigned {
    NavFirst = 1u << 0,
    NavPrior = 1u << 1,
    NavNext = 1u << 2,
    NavLast = 1u << 3,
    NavInsert = 1u << 4,
    NavDelete = 1u << 5,
    NavEdit = 1u << 6,
    NavPost = 1u << 7,
    NavCancel = 1u << 8,
    NavBookmark = 1u << 9,
    NavFilter = 1u << 10,
    NavMoves = NavFirst | NavPrior | NavNext | NavLast,
    NavAll = (1u << 11) - 1,
};

// A grid column: a field of the dataset, its caption (empty: the field's display label) and width.
struct GridColumn {
    GridColumn(const QString& field = QString(), const QString& caption = QString(), int width = 0)
        : fieldName(field), caption(caption), width(width) {}
    QString fieldName;
    QString caption;
    int width = 0; // 0: the grid's default
    Qt::Alignment alignment = {};
    bool visible = true;
};

// A band: a caption drawn above the titles of its fields' columns (a banded table view).
struct GridBand {
    QString caption;
    QStringList fields;
};

enum class SummaryKind { Count, Sum, Average, Min, Max };

// A summary of one column. format holds "%1" for the value ("合计：%1"); empty shows the value alone.
// decimals < 0: 0 for Count, 2 otherwise.
struct SummaryItem {
    SummaryItem(const QString& field = QString(), SummaryKind kind = SummaryKind::Sum,
                const QString& format = QString(), int decimals = -1)
        : fieldName(field), kind(kind), format(format), decimals(decimals) {}
    QString fieldName;
    SummaryKind kind = SummaryKind::Sum;
    QString format;
    int decimals = -1;
};

// What the cell painter may change; it starts as the grid would paint the cell.
struct CellStyle {
    QString text;
    QColor foreground; // invalid: the palette's
    QColor background; // invalid: the palette's
    bool bold = false;
    Qt::Alignment alignment = {}; // 0: as the column
    // Painted over the background instead of the text when set.
    std::function<void(QPainter*, const QRect&)> paint;
    // Drawn without the selection's highlight (its own colours show on a selected cell).
    bool plain = false;
};

struct CellContext {
    const ClientDataSet& dataSet;
    int row; // visible row
    const Field& field;
    QVariant value;
    bool selected;
    bool current = false; // the cell stands on the grid's current row
    bool focused = false; // the current cell of a grid that has the focus
    // Another field of the same row.
    QVariant valueOf(const QString& fieldName) const;
};

using CellPainter = std::function<void(const CellContext&, CellStyle&)>;

struct GroupSummary {
    QVariant key;    // the group column's value
    QString keyText; // its display text
    int rows = 0;
    QVector<QVariant> values; // one per summary item, in order
    QVector<int> viewRows;    // the group's rows, in view order
};

// Header captions of a DataGrid over the dataset model.
class DataGridModel : public QIdentityProxyModel {
    Q_OBJECT
  public:
    explicit DataGridModel(DataGrid* grid);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    DataGrid* grid_;
};

// The data grid of every list and entry form: a table view over a ClientDataSet (rows are read on
// demand, so 100k rows cost no widgets), columns and captions from the field labels or given per
// column, title click sorting through Titleindex, the dataset's cursor and the current row kept
// together, footer and group summaries over the rows that pass the filter, a cell painter, and
// column layouts kept in "System.ini" [PX]. While its dataset is closed (a list before its first
// search) the grid shows the titles of its declared columns.
// On demand: a record navigator under the footer, incremental search by typing (read-only grids),
// and grouping by one column (a group-by panel above the titles, a header dragged into it; group
// rows with key and count, expandable, and group footers with the footer's summaries per group).
// Grouped, view rows are group rows, data rows and group footer rows: dataRowOf/viewRowOf map them.
class DataGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;
    DataSetModel* dataModel() const;

    // --- columns (in display order)
    // Explicit columns; an empty list shows every visible field with its label.
    void setColumns(const QVector<GridColumn>& columns);
    // Without explicit columns: only the fields that have a caption of their own (not just their
    // name) are shown.
    void setCaptionedFieldsOnly(bool on);
    void addColumn(const QString& fieldName, const QString& caption = QString(), int width = 0);
    const QVector<GridColumn>& columns() const;
    QString captionOf(const GridColumn& column) const;
    QString captionOf(const QString& fieldName) const;
    QStringList columnCaptions() const;  // every grid column, in display order
    QStringList visibleCaptions() const; // the shown ones, in display order
    QStringList visibleFieldNames() const;
    void setColumnVisible(const QString& fieldName, bool visible);
    int modelColumnOf(const QString& fieldName) const; // -1 when the dataset has no such shown field

    // --- bands: a row of captions above the titles, each over the columns of its fields (an empty
    // list removes the row)
    void setBands(const QVector<GridBand>& bands);
    const QVector<GridBand>& bands() const;
    // Where a band is drawn, in the band row's coordinates; empty when none of its columns shows.
    QRect bandRect(int band) const;

    // --- layouts: "System.ini" in the program folder, section "PX", captions joined by ":"
    static QString layoutFile();
    static QStringList readLayout(const QString& key);
    static bool writeLayout(const QString& key, const QStringList& captions);
    // Reads the key's layout and applies it (unless skipApply); answers the stored captions.
    QStringList loadLayout(const QString& key, bool skipApply = false);
    bool saveLayout(const QString& key); // the shown captions in their order
    // Shown columns: the listed captions in that order, then whichever columns stand in the
    // following places are hidden; an empty list shows every column.
    void applyLayout(const QStringList& captions);

    // --- behaviour
    void setEditable(bool on); // false: read-only row selection (default)
    // The grid is never shorter than this many rows (with its titles, footer and scroll bar).
    void setMinimumVisibleRows(int rows);
    bool isEditable() const;
    void setTitleSort(bool on);                 // title click sorts (default on)
    void sortByField(const QString& fieldName); // as a title click
    void setCellPainter(CellPainter painter);
    const CellPainter& cellPainter() const;

    // --- summaries over the rows that pass the filter
    void setFooterVisible(bool on);
    bool isFooterVisible() const;
    void addFooterSummary(const SummaryItem& item);
    void clearFooterSummaries();
    QString footerText(const QString& fieldName) const; // the text under the column
    QVariant summaryValue(const QString& fieldName, SummaryKind kind) const;
    QVector<GroupSummary> groupSummaries(const QString& groupField, const QVector<SummaryItem>& items) const;
    static QString formatSummary(const SummaryItem& item, const QVariant& value);

    int currentRecordRow() const; // dataset row of the current index, -1 when none (or a group row)

    // --- record navigator under the grid: a set of NavigatorButton, 0 hides it
    void setNavigatorButtons(unsigned buttons);
    DataNavigator* navigator() const;

    // --- incremental search: in a read-only grid, typed text moves to the first row from the
    // current one whose text in the current column starts with it (case aside); Backspace, Escape
    // or a pause longer than the time-out start again. Off: typing is ignored.
    void setIncrementalSearch(bool on);
    bool incrementalSearch() const;
    void setIncrementalSearchTimeout(int ms);
    QString incrementalSearchText() const;

    // --- grouping by one column
    void setGroupPanelVisible(bool on); // "拖动列标题到此处以分组"
    bool isGroupPanelVisible() const;
    QWidget* groupPanel() const; // the group-by panel, once shown
    void setGroupField(const QString& fieldName); // empty: ungrouped
    QString groupField() const;
    bool isGrouped() const;
    void setGroupFootersVisible(bool on); // group footer rows (default on)
    bool groupFootersVisible() const;
    int groupCount() const;
    void setGroupExpanded(int group, bool expanded);
    bool isGroupExpanded(int group) const;
    void setAllGroupsExpanded(bool expanded);
    int dataRowOf(int viewRow) const; // -1 for a group or group footer row
    int viewRowOf(int dataRow) const; // -1 while its group is collapsed
    int groupOfViewRow(int viewRow) const; // the group of a group row, -1 otherwise
    QString viewRowText(int viewRow, const QString& fieldName) const; // as painted

  signals:
    void rowDoubleClicked(int row);
    void enterPressed(int row);
    void titleClicked(const QString& fieldName);

  public:
    void keyboardSearch(const QString& search) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    friend class DataGridModel;
    friend class DataGridFooter;
    friend class GroupedRowsModel;
    friend class GroupPanel;
    friend class DataGridBands;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void layoutBars();
    void useGrouping();
    void onModelReset();
    bool deferredWhileHidden();
    void onSectionClicked(int logical);
    void rebuildAutoColumns();
    void applyColumnsToHeader();
    bool showDeclaredHeaders();
    bool showsRows() const;
    void followCursor(bool moved = false);
    void updateSortIndicator();
    void invalidateSummaries();
    int indexOfColumn(const QString& fieldName) const;
    Field* fieldOf(const QString& fieldName) const;

    // The grid's state (datagrid_state.h), kept out of this header that so many forms include.
    struct State;
    std::unique_ptr<State> d_;
};

// The look of the lists that number their rows: the number field shows the row's number (from 1)
// centred, red on the focused current cell and green otherwise; the other cells of the current row
// are drawn on sky blue, except the focused one. An empty number field paints only the current row.
CellPainter NumberedRowsPainter(const QString& numberField);

// While it lives, every vertical mouse-wheel turn anywhere in the application becomes one press of
// the Up arrow (wheel turned away from the user) or the Down arrow (towards the user) on the widget
// it was meant for, and the wheel itself is dropped: the lists that step through their rows by the
// wheel create one as a child of the form, so it ends with the form.
class WheelAsArrowKeys : public QObject {
  public:
    explicit WheelAsArrowKeys(QObject* owner);
    ~WheelAsArrowKeys() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The painting of the numbered lists: the current row sky blue; the column of numberField shows the
// row number, centred, red in the focused cell of the current row and green elsewhere. `more` paints
// after that (other columns' colours).
void PaintNumberedCurrentRow(DataGrid* grid, const QString& numberField, CellPainter more = {});

} // namespace tarvik
