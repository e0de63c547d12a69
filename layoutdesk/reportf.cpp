/*
 * Shows a fixed-size window listing the .rmf report templates in the Report folder beside the
 * program, and opens the chosen one in the modal designer. The constructor builds the tree and an
 * in-memory dataset, then fills both in one pass over the folder. The tree holds what the user
 * sees, while the dataset holds the full path, and the two are joined only by row number. Design
 * goes from the selected row through that number to the path, then loads the template again from
 * disk, so it gets the file's current content.
 */
#include "layoutdesk/reportf.h"

#include "layoutdesk/designer.h"
#include "platform/report/reporttemplate.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik::layoutdesk {

Treportf::Treportf(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportf"));
    setWindowTitle(QStringLiteral("报表设计（双击您要修改的报表）"));
    // A fixed single border with only the system menu and the close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(560, 420);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setToolTip(QStringLiteral("双击修改报表"));
    ListView1->setHeaderLabels({QStringLiteral("报表名称"), QStringLiteral("报表文件"),
                                QStringLiteral("作者"), QStringLiteral("修改日期")});
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->header()->resizeSection(0, 240);
    Button1 = new QPushButton(QStringLiteral("设计"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Button1, 0, Qt::AlignRight);

    cds_rm = new ClientDataSet(QStringLiteral("cds_rm"), this);
    cds_rm->AddFieldDef(QStringLiteral("RMname"), FieldType::String, 20);
    cds_rm->AddFieldDef(QStringLiteral("RMfile"), FieldType::String, 200);
    cds_rm->AddFieldDef(QStringLiteral("RMindex"), FieldType::Integer);
    cds_rm->CreateDataSet();

    // Both signals carry arguments that Design does not take, so it works from the tree's current
    // item whichever way it was started.
    connect(Button1, &QPushButton::clicked, this, &Treportf::Design);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &Treportf::Design);
    // Must come after the tree and the dataset exist, because it clears both before filling them.
    listTemplates();

    // Centres on the area left free by the taskbar. With a free area of 1920 x 1040 at the origin,
    // the centre (959, 519) less the form's own (279, 209) puts the corner at (680, 310).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Treportf::~Treportf() = default;

QString Treportf::ReportFolder() {
    // The closing slash is needed because listTemplates joins folder and file name directly.
    return QDir(GetExeDir()).filePath(QStringLiteral("Report")) + u'/';
}

// Titles are read once, when the form is created: templates added later appear after a restart.
void Treportf::listTemplates() {
    ListView1->clear();
    cds_rm->EmptyDataSet();
    const QString folder = ReportFolder();
    // In the order the file system gives them; folders named so are listed as well.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.rmf")},
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    int index = 0;
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        if (file.isEmpty()) continue;
        QString title;
        try {
            title = report::ReportTemplate::load(folder + file).title.trimmed();
        } catch (const Error&) {
            // An unreadable entry is listed by its file name; opening it says what is wrong.
        }
        // The name filter guarantees a four-character ending, so "daily.rmf" is listed as "daily".
        if (title.isEmpty()) title = file.left(file.size() - 4);
        auto* item = new QTreeWidgetItem(ListView1, {title});
        item->setIcon(0, icon);
        cds_rm->Append();
        cds_rm->FieldByName(QStringLiteral("RMname")).SetAsString(title);
        cds_rm->FieldByName(QStringLiteral("RMfile")).SetAsString(folder + file);
        // Counts only the rows added, so it equals the item's position in the tree. Sorting the
        // tree or inserting rows elsewhere would make Design open the wrong file.
        cds_rm->FieldByName(QStringLiteral("RMindex")).SetAsInteger(index++);
        cds_rm->Post();
    }
}

void Treportf::Design() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // An item can be current without being selected, and the button can be pressed with no choice
    // made; both end here silently.
    if (ListView1->topLevelItemCount() == 0 || !item || !item->isSelected()) return;
    int index = ListView1->indexOfTopLevelItem(item);
    if (!cds_rm->Locate(QStringLiteral("RMindex"), index)) return;
    const QString file = cds_rm->FieldByName(QStringLiteral("RMfile")).AsString();
    // Only the chosen file is ever opened: one that is gone or unreadable is refused.
    report::ReportTemplate tmpl;
    try {
        // Also turns away folders, which the listing lets in. Throwing sends this case through the
        // same message as a failed load.
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("报表文件 %1 已不存在，无法设计。").arg(file));
        tmpl = report::ReportTemplate::load(file);
    } catch (const Error& e) {
        ShowError(e.message());
        return;
    }
    TemplateDesigner designer(tmpl, file, this);
    ExecModal(designer);
}

} // namespace tarvik::layoutdesk
