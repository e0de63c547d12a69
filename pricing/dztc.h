#pragma once

// "汽车图册查询": the maker's range as a tree of series, models and configurations (read from `car`),
// loaded a level at a time, with a clickable picture for each node. Pictures come from the picture
// store and are kept in the folder "CarPicture" beside the program, one subfolder per series.

#include "pricing/carpicture.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QStatusBar;
class QMenu;
class QToolButton;
class QLineEdit;
class QSplitter;

namespace tarvik {

class ClientDataSet;
class PictureStore;
class Tdztcjgf;

// Operations on the catalogue's tree: a node carries its `car.id` and remembers whether the
// children of its children were loaded.
class TTreeOperateTwo {
  public:
    static void FillSeriesTree(QTreeWidget* tree);
    static void AddChildNodes(QTreeWidgetItem* node, QTreeWidget* tree);
    static void LoadNextLevel(QTreeWidgetItem* node, QTreeWidget* tree);
    static void CollapseSiblings(QTreeWidgetItem* node);
    static QTreeWidgetItem* FindNodeById(QTreeWidget* tree, const QString& id, QTreeWidgetItem* parent = nullptr);
    static QString SeriesIdOf(QTreeWidget* tree, const QString& id);
    static QString SeriesCaptionOf(QTreeWidget* tree, const QString& id);
    // The caption of the index-th (from 0) of count children: "01." below 99 children, "001." from 99.
    static QString NumberedCaption(int index, int count, const QString& name);
    static QString NodeId(const QTreeWidgetItem* node);
    static bool NextLevelLoaded(const QTreeWidgetItem* node);
    static void SetNextLevelLoaded(QTreeWidgetItem* node);
};

// "查找": finds a node by code and name; the result is the id of a node already in the tree.
class TsearchNodef : public QDialog {
    Q_OBJECT
  public:
    TsearchNodef(QTreeWidget* tree, QLabel* seriesCaption, QWidget* parent = nullptr);
    QLineEdit* bh_edit;
    QLineEdit* mc_edit;
    QString FoundId;
    void okClick();

  private:
    QTreeWidget* tree_;
    QLabel* seriesCaption_;
};

class Tdztcf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString FtpUser MEMBER FtpUser)
    Q_PROPERTY(QString FtpPassword MEMBER FtpPassword)
    Q_PROPERTY(QString FtpBaseFolder MEMBER FtpBaseFolder)
  public:
    explicit Tdztcf(QWidget* parent = nullptr);
    ~Tdztcf() override;
    QString FtpUser, FtpPassword, FtpBaseFolder;
    // Where pictures come from; without one the form takes the folder that configure.ini names in
    // [CarPicture] Folder, else it reaches the system's server by FTP.
    PictureStore* Store = nullptr;

    QSplitter* Splitter1;
    QWidget* carTree;
    QTreeWidget* TreeView1;
    QLabel* Panel2;
    QToolButton* leftHide;
    QToolButton* leftShow;
    PictureView* ShockwaveFlash1;
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;
    QAction* findNode;
    QAction* updatePicture;
    // The price-list rows of a node's configurations and the window that shows them.
    std::unique_ptr<ClientDataSet> cds_jg;
    Tdztcjgf* dztcjgf;

    void FormShow();
    void TreeView1Click();
    void updatePictureClick();
    void findNodeClick();
    void PictureCommand(const QString& command);

    QString PicturePath(const QString& id) const;
    QString NotFoundPicture() const;
    QString CacheFolder() const;
    void DownloadPicture(const QString& id);
    void ShowNode(const QString& id);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowPicture(const QString& file);
    void SetTreeWidth(int width);
    // Opens cds_jg with the statement; false when it holds no row or cannot be read.
    bool OpenRows(const QString& sql, const QString& id);
    // Shows the configuration window at the viewer's top-left corner with the picture.
    void ShowRows(bool fromTree, const QString& picture);
    void RowsClosed(bool fromTree);
    std::unique_ptr<PictureStore> ConfiguredStore() const;
    void NodeRightClicked(const QPoint& at);
    void NodeExpanding(QTreeWidgetItem* node);
    bool shown_ = false;
    bool navigating_ = false;
};

} // namespace tarvik
