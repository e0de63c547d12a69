#pragma once

// "配置价格" as a picker: the active configurations of the dealer with their series tree and
// criteria; opened by the contract editor it hands the chosen material number back. Beside it the
// configuration items "车辆配置", the colour viewer "车辆颜色", the picture viewer "图片浏览" and
// the car picture catalogue "汽车图册查询".

#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DigitEdit;
class FormAction;

// Where a chosen material number goes when the contract editor opened the picker: the editor
// registers its material-number input while it is open (an empty function when it closes); the
// value arrives as if typed there.
using MaterialNumberSink = std::function<void(const QString& materialNo)>;
void SetContractMaterialSink(MaterialNumberSink sink);

class Tpzjgf : public QDialog {
    Q_OBJECT
    // Set by callers that open the picker by class name.
    Q_PROPERTY(QString CallerForm MEMBER CallerForm)
    Q_PROPERTY(QString AuthorisedSeries MEMBER AuthorisedSeries)
  public:
    explicit Tpzjgf(QWidget* parent = nullptr);

    QString CallerForm;       // "xshtxjf": a double-click returns the choice to the contract editor
    QString AuthorisedSeries; // kept for the caller; the list is not narrowed by it

    QTreeWidget* tree;
    QLineEdit *wlh_edit, *cpms_edit;
    DigitEdit *jg1_edit, *jg2_edit; // 价格 … 至
    DBComboBox *cx_cmb, *xh_cmb, *ys_cmb, *pzlx_cmb;
    QComboBox* tjts_cmb;
    DataGrid* grid;
    FormAction *SearchAction, *HelpAction, *CloseAction, *ItemsAction, *ColourAction, *AlbumAction;

    void FormShow(); // the tree, then one search
    void search_spbtnClick();
    void TreeClick(QTreeWidgetItem* node);
    void GridDblClick();
    void new_spbtnClick();  // 配置
    void open_spbtnClick(); // 颜色
    void pz_btnClick();     // 图册

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool shown_ = false;
};

// "车辆配置": the configuration items, read only.
class Tclpzf : public QDialog {
    Q_OBJECT
  public:
    explicit Tclpzf(QWidget* parent = nullptr);
    DataGrid* grid;
};

// "图片浏览": a picture at full size. One instance, created once and reused.
class Tviewform : public QDialog {
    Q_OBJECT
  public:
    static Tviewform* instance();
    QLabel* Image1;
    QScrollArea* scroll;
    // The picture and the scroll ranges of its size.
    void showPicture(const QPixmap& picture);

  private:
    Tviewform();
};

// "车辆颜色": one colour of the catalogue with its picture.
class Tclysf : public QDialog {
    Q_OBJECT
  public:
    explicit Tclysf(QWidget* parent = nullptr);
    QLineEdit *dm_edit, *ys_edit, *memo_edit;
    QLabel* Image1;
    void ShowP();
    void ImageDblClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPixmap picture_;
};

} // namespace tarvik
