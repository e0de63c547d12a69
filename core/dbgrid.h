#pragma once

// The grid column chooser "自定义数据列": which columns a list form's grid shows and in which
// order, kept per grid key on the workstation in "System.ini" beside the program, section [PX],
// as the chosen captions joined by ":" (empty: every column).
//
//   LoadGridLayout("gkjd", grid);       // when the list shows its grid, and after a new search
//   ChooseGridColumns("gkjd", grid);     // from the form's column button

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tarvik {

class DataGrid;

// State of the configuration in progress (window thread only).
extern QStringList GridCaptions;   // every column caption of the grid last loaded, in grid order
extern QStringList ChosenCaptions; // the stored or newly chosen captions
extern QPointer<DataGrid> LayoutGrid;

// Fills GridCaptions from the grid, reads the key into ChosenCaptions and applies the layout
// unless skipApply is set or nothing is stored.
void LoadGridLayout(const QString& key, DataGrid* grid, bool skipApply = false);
// Shows the chooser for the grid last loaded; on OK stores and applies the new layout.
void ChooseGridColumns(const QString& key, DataGrid* grid);
// Arranges LayoutGrid's columns after ChosenCaptions.
void ApplyGridLayout();

class Tdbgrid_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tdbgrid_f(QWidget* parent = nullptr);

    QListWidget* lb_all; // "全部数据列"
    QListWidget* lb_now; // "自定义数据列"
    QPushButton* btn_add;
    QPushButton* btn_del;
    QPushButton* btn_up;
    QPushButton* btn_down;
    QCheckBox* cb_multi; // "同时选择多个数据列"
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QString LayoutKey;

    void FormShow();
    void MultiClick();
    void AddClick();
    void DelClick();
    void UpClick();
    void DownClick();
    void OkClick();

    QStringList CurrentCaptions() const; // the entries of lb_now

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void moveSelected(int by);
};

} // namespace tarvik
