#pragma once

// What a DataGrid keeps: its dataset and models, its columns and bands, the footer's summaries, the
// navigator, the group-by panel and the incremental search. Only the grid's own units include it.

#include "platform/ui/datagrid.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>

class QStandardItemModel;
class QElapsedTimer;

namespace tarvik {

class DataGridFooter;
class DataGridBands;

struct DataGrid::State {
    QPointer<ClientDataSet> ds;
    DataSetModel* model = nullptr;
    DataGridModel* proxy = nullptr;
    QStandardItemModel* declared = nullptr; // the titles of the columns while the dataset is closed
    DataGridFooter* footer = nullptr;
    QVector<GridColumn> cols;
    bool autoColumns = true;
    bool captionedOnly = false;
    bool editable = false;
    bool titleSort = true;
    bool footerVisible = false;
    bool syncing = false;
    bool applyingHeader = false;
    bool resetPending = false; // titles to lay out once the grid is shown (see deferredWhileHidden)
    int scrollHandler = 0;
    CellPainter painter;
    QVector<SummaryItem> footerItems;
    bool summariesDirty = true;
    QHash<QString, QString> footerTexts;
    DataNavigator* navigator = nullptr;
    GroupPanel* groupPanel = nullptr;
    DataGridBands* bandRow = nullptr;
    QVector<GridBand> bands;
    GroupedRowsModel* grouped = nullptr;
    QString groupField;
    bool groupFooters = true;
    bool incSearch = true;
    int incTimeout = 1500;
    QString incText;
    QElapsedTimer* incClock = nullptr;
    int dragSection = -1; // the header section pressed, while it may be dragged to the panel
};

} // namespace tarvik
