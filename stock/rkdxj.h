#pragma once

// "入库单": the receiving note editor. The header of one note and its vehicle lines; lines are added
// from the configuration list (the vehicle tree and the filters choose it), typed in the line form,
// or filled by the barcode scanner. Lines are checked ("检查"), accepted one by one or all at once,
// deleted while not accepted, and the note is saved with its lines in one server transaction. The
// receiving list opens it modally on its own header and line datasets, with EditMode "xj" (new
// note) or "xg" (stored note).

#include "platform/ui/documentform.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DataGrid;
class DBComboBox;
class ScannerPort;

class Trkdxjf : public DocumentForm {
    Q_OBJECT
  public:
    // header: cds_rkml (one note); lines: cds_rknr, the lines of that note.
    Trkdxjf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent = nullptr);
    ~Trkdxjf() override;

    QString EditMode; // "xj" new note, "xg" stored note
    // The receiving list's search, run after every save (stored or refused).
    std::function<void()> searchList;

    ClientDataSet *cds_rkml, *cds_rknr;
    QToolBar* toolBar;
    FormAction *CloseAction, *SaveAction, *DeleteAction, *AcceptAction, *CheckAction, *PdiAction,
        *AcceptAllAction, *PrintNoteAction, *PrintValuationAction;
    QLineEdit* zjjhlsh_edt = nullptr; // 资金计划流水号
    QTreeWidget* TreeView1;
    QLineEdit *wlh_filter, *cpms_filter;
    DBComboBox *xh_filter, *ys_filter, *pzlx_filter, *ns_filter;
    FormAction* FindAction; // 查找相应得车辆
    DataGrid* config_grid;  // the configurations (cds_pub)
    QTabWidget* line_tabs;
    DataGrid* line_grid;
    QCheckBox* scan_chk;
    QLineEdit* sm_edt;

    // The next note number (does not touch the form).
    static QString getzyh();

    // Applies the opening state (EditMode, the note's status) to the buttons; called on show.
    void FormShow();
    // The line-status rule of a click in the line grid.
    void LineSelected();
    void addFromConfiguration(); // double click on a configuration
    void searchConfigurations(); // 查找相应得车辆
    void listConfigurations(const QTreeWidgetItem* node);
    void saveNote();
    void deleteLine();
    void acceptLine();
    void checkLine();
    void acceptAll();
    void openPdiSheet();
    // The double-click on 资金计划流水号: a plan chosen in the fund-plan picker becomes the serial.
    void pickFundPlan();
    void printNote(const QString& templateName);
    // Scanning: the check box, a received chunk, Enter in the scan edit.
    void setScanning(bool on);
    void scanReceived(const QByteArray& data);
    void processScan();
    ScannerPort* scannerPort() const { return port_.get(); }

  protected:
    void firstShown() override;
    void done(int result) override;

  private:
    QString lineText(const char* field) const;
    void setLine(const char* field, const QString& value);
    bool lineHasEngineAndCertificate();
    void setLineButtons(bool del, bool check, bool accept, bool acceptAll, bool pdi);
    std::unique_ptr<ScannerPort> port_;
};

} // namespace tarvik
