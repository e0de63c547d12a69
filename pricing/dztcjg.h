#pragma once

// "汽车信息": the price-list rows of a model's configurations beside the car picture catalogue, with
// the current row's fields and picture. It closes as soon as it loses the focus.

#include <QDialog>
#include <functional>

class QLabel;
class QToolButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBEdit;
class PictureView;

class Tdztcjgf : public QDialog {
    Q_OBJECT
  public:
    static constexpr int RestoredWidth = 1050, RestoredHeight = 700;

    explicit Tdztcjgf(QWidget* parent = nullptr);
    // The rows to show (the catalogue's `cds_jg`) and where a node's cached picture lies (empty
    // when it is not cached).
    void setRows(ClientDataSet* cds_jg, std::function<QString(const QString&)> picturePath);
    // Called after the rows were read again: the count and the current row's fields.
    void RowsOpened();
    // The picture shown in the viewer (empty: none).
    void ShowPicture(const QString& file);
    // Shows the current row's picture.
    void RowPicture();
    void zoomClick();

    // Set when the window was opened from the tree (closing it then selects the parent node).
    bool OpenedFromTree = false;

    DataGrid* DBGrid1;
    QLabel* Label_count;
    DBEdit *cx_edt, *wlh_edt, *fl_edt, *xh_edt, *ys_edt, *cpms_edt, *abs_edt, *ns_edt, *xsj_edt;
    PictureView* ShockwaveFlash1;
    QToolButton* zoom_btn;

  signals:
    // The window closed; fromTree: it had been opened from the tree.
    void closed(bool fromTree);

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    ClientDataSet* rows_ = nullptr;
    std::function<QString(const QString&)> picturePath_;
    bool zooming_ = false;
};

} // namespace tarvik
