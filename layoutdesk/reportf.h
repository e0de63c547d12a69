#pragma once

// The main form of layoutdesk: the list of the report templates in the folder "Report" beside
// the program; "设计" or a double-click opens the chosen one in the designer.

#include "platform/data/clientdataset.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace tarvik::layoutdesk {

class Treportf : public QWidget {
    Q_OBJECT
  public:
    // Lists the templates (FormCreate).
    explicit Treportf(QWidget* parent = nullptr);
    ~Treportf() override;

    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;  // "设计"
    ClientDataSet* cds_rm = nullptr; // RMname, RMfile, RMindex: one row per listed template

    static QString ReportFolder(); // the folder "Report" beside the program, with a trailing "/"
    // "设计" and a double-click on the list: opens the selected template in the designer.
    void Design();

  private:
    void listTemplates();
};

} // namespace tarvik::layoutdesk
