#pragma once

// "汽车图册查询": the maker's range as a tree of series, models and configurations (read from `car`),
// loaded a level at a time, with a clickable picture for each node. Pictures come from the picture
// store and are kept in the folder "CarPicture" beside the program, one subfolder per series.

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QStatusBar;
class QMenu;
class QToolButton;
class QLineEdit;

namespace tarvik {

class PictureStore;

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

// A catalogue picture: an image with hot-spot rectangles, each naming a node. The file ("<id>.exc")
// is the line "EXC1", one line "<node id> <x> <y> <width> <height>" per spot, an empty line, then
// the image's bytes; any other file is read as a plain image without spots.
struct CatalogPicture {
    QByteArray image;
    QList<QPair<QRect, QString>> spots;
    static bool Read(const QString& file, CatalogPicture* picture);
    static QByteArray Write(const QByteArray& image, const QList<QPair<QRect, QString>>& spots);
};

// Shows a catalogue picture and reports the node id of a clicked spot.
class PictureView : public QLabel {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);
    // Shows the file (empty or unreadable: nothing); answers whether it was shown.
    bool Show(const QString& file);
    QString shownFile() const { return file_; }
    const CatalogPicture& picture() const { return picture_; }
    // The node id of the spot at a point of the image, empty outside every spot.
    QString NodeAt(const QPoint& imagePoint) const;

  signals:
    void nodeCommand(const QString& id);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QString file_;
    CatalogPicture picture_;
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
    // Where pictures come from; without one the form reaches the system's server by FTP.
    PictureStore* Store = nullptr;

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

  private:
    void ShowPicture(const QString& file);
    void NodeRightClicked(const QPoint& at);
    void NodeExpanding(QTreeWidgetItem* node);
    bool shown_ = false;
    bool navigating_ = false;
};

} // namespace tarvik
