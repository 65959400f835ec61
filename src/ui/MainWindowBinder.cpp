#include "MainWindowBinder.h"

#include "FolderTreeModel.h"
#include "MainWindow.h"
#include "UpDownSpinner.h"
#include "core/AppController.h"
#include "desktop/AppIcons.h"
#include "desktop/hotkey/HotkeyController.h"
#include "platform/hotkey/QtKeyTranslation.h"
#include "schedule/ChangeSchedule.h"

#include <QKeyEvent>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <utility>

namespace vernoa {

MainWindowBinder::MainWindowBinder(MainWindow* window, AppController* controller, QObject* parent)
    : QObject(parent), m_window(window), m_controller(controller)
{
    m_window->installEventFilter(this);
    connect(m_controller, &AppController::windowChanged, this, &MainWindowBinder::refreshWindow);
    connect(m_controller, &AppController::optionsChanged, this, &MainWindowBinder::refreshOptions);
    connect(m_controller, &AppController::browserChanged, this, &MainWindowBinder::refreshBrowser);
    connect(m_controller, &AppController::scheduleChanged, this,
            &MainWindowBinder::refreshSchedule);
    connect(m_controller, &AppController::previewChanged, this, &MainWindowBinder::refreshPreview);
    connectControls();
    // A window built after the start shows the state as it is now; shown last, complete.
    refreshOptions();
    refreshBrowser();
    refreshSchedule();
    refreshPreview();
    refreshWindow();
}

void MainWindowBinder::connectControls()
{
    MainWindow* w = m_window;
    // "閉じる" asks the window to close, which asks the user.
    connect(w->closeButton(), &QPushButton::clicked, w, &QWidget::close);

    // The binder writes the widgets with their signals blocked, so every signal that arrives
    // here comes from the user.
    auto bindCheck = [this](QCheckBox* box, void (AppController::*set)(bool)) {
        connect(box, &QCheckBox::toggled, m_controller, set);
    };
    bindCheck(w->changeOnRunCheck(), &AppController::setChangeOnRun);
    bindCheck(w->changeOnExitCheck(), &AppController::setChangeOnExit);
    bindCheck(w->timerCheck(), &AppController::setTimerEnabled);
    bindCheck(w->keepAspectCheck(), &AppController::setKeepAspect);
    connect(w->backColorCheck(), &QCheckBox::clicked, this,
            [this](bool on) { m_controller->clickBackColor(on); });
    w->swatch()->installEventFilter(this);
    w->hotkeyField()->installEventFilter(this);
    connect(w->thresholdField(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller->setThresholdText(text); });
    connect(w->thresholdScroll(), &QScrollBar::valueChanged, m_controller,
            &AppController::setThreshold);

    // The hotkey's boxes go to the hotkey itself.
    connect(w->hotkeyCheck(0), &QCheckBox::toggled, this, [this](bool on) {
        if (m_hotkey)
            m_hotkey->setEnabled(on);
        refreshHotkey(); // a refused combination puts the box back
    });
    for (int i = 1; i <= 3; ++i) {
        connect(w->hotkeyCheck(i), &QCheckBox::toggled, this, [this] {
            if (!m_hotkey)
                return;
            m_hotkey->setModifiers(m_window->hotkeyCheck(1)->isChecked(),
                                   m_window->hotkeyCheck(2)->isChecked(),
                                   m_window->hotkeyCheck(3)->isChecked());
        });
    }

    connect(w->intervalSpinner(), &UpDownSpinner::valueChanged, m_controller,
            &AppController::setSpinnerValue);
    connect(w->intervalField(), &QLineEdit::textEdited, m_controller,
            &AppController::setIntervalText);

    // Each option button's id is the number of its choice.
    connect(w->orderGroup(), &QButtonGroup::idClicked, this,
            [this](int id) { m_controller->setChangeOrder(static_cast<ChangeOrder>(id)); });
    connect(w->layoutGroup(), &QButtonGroup::idClicked, this,
            [this](int id) { m_controller->setLayout(static_cast<LayoutMode>(id)); });
    connect(w->largeGroup(), &QButtonGroup::idClicked, this,
            [this](int id) { m_controller->setLargeMode(static_cast<SizeMode>(id)); });
    connect(w->smallGroup(), &QButtonGroup::idClicked, this,
            [this](int id) { m_controller->setSmallMode(static_cast<SizeMode>(id)); });

    // The picture folder browser.
    w->driveList()->setToolTip(QStringLiteral("壁紙ファイルのあるドライブを指定します"));
    w->folderList()->setToolTip(QStringLiteral("壁紙ファイルのあるフォルダを指定します"));
    m_folders = new FolderTreeModel(this);
    w->folderList()->setModel(m_folders);
    // A folder opened again shows the subfolders it has now.
    connect(w->folderList(), &QTreeView::expanded, m_folders, &FolderTreeModel::refresh);
    connect(w->driveList(), &QComboBox::activated, this, [this](int row) {
        m_controller->changeDrive(m_window->driveList()->itemData(row).toString());
    });
    connect(w->folderList(), &QTreeView::clicked, this, [this](const QModelIndex& index) {
        m_controller->changeFolder(m_folders->filePath(index));
    });
    connect(w->fileList(), &QListWidget::currentRowChanged, m_controller,
            &AppController::selectEntry);
    connect(w->fileList(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_controller->applyEntry(m_window->fileList()->row(item));
    });
    connect(w->changeButton(), &QPushButton::clicked, m_controller, &AppController::changeNow);
}

void MainWindowBinder::revealFolder()
{
    // When the folder was chosen or the window is shown; otherwise the user's own scrolling is
    // left alone. The folder model reads the folders on the way to it as it is asked.
    const QModelIndex index = m_folders->index(m_treeFolder);
    if (!index.isValid())
        return;
    QTreeView* tree = m_window->folderList();
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree->expand(parent);
    tree->setCurrentIndex(index);
    tree->expand(index);
    tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

namespace {
// Sets a label's or field's text only when it differs, so a timer tick repaints nothing else.
template <typename Widget> void setTextIfChanged(Widget* widget, const QString& text)
{
    if (widget->text() != text)
        widget->setText(text);
}
} // namespace

void MainWindowBinder::refreshPreview()
{
    const ChangeCommand& change = m_controller->change();
    QLabel* box = m_window->previewBox();
    m_window->changeButton()->setEnabled(change.changeEnabled());
    // A picture that could not be read, or a change that did not reach the desktop, is said
    // over the preview: no box pops up, and a timed change that fails does not pile them up.
    const QString message =
        !change.previewMessage().isEmpty() ? change.previewMessage() : change.problem();
    const QImage& preview = change.preview();
    if (preview.isNull() && message.isEmpty()) {
        box->clear();
        box->setToolTip({});
        return;
    }
    const QRect area = box->contentsRect();
    QPixmap pixmap(area.size());
    pixmap.fill(box->palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    if (!preview.isNull())
        painter.drawImage(0, 0, preview);
    if (!message.isEmpty()) {
        const QRect band(0, pixmap.height() * 2 / 3, pixmap.width(), pixmap.height() / 3);
        painter.fillRect(band, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap, message);
    }
    painter.end();
    box->setPixmap(pixmap);
    box->setToolTip(message);
}

void MainWindowBinder::refreshBrowser()
{
    const BrowserSelection& browser = m_controller->browser();
    MainWindow* w = m_window;

    QComboBox* drives = w->driveList();
    QStringList roots;
    for (int i = 0; i < drives->count(); ++i)
        roots << drives->itemData(i).toString();
    const QList<Volume> volumes = browser.volumes();
    QStringList wanted;
    for (const Volume& v : volumes)
        wanted << v.rootPath;
    if (roots != wanted) {
        drives->clear();
        for (const Volume& v : volumes)
            drives->addItem(v.label, v.rootPath);
    }
    drives->setCurrentIndex(drives->findData(browser.drive()));

    // The tree shows the drive that holds the folder, also while the drive list shows another
    // one (after "Ignore" on a drive that was not ready).
    QTreeView* tree = w->folderList();
    const QString folder = browser.folder();
    const QString volume = browser.folderVolume();
    const QString root = volume.isEmpty() ? folder : volume;
    if (root != m_treeRoot) {
        tree->setRootIndex(m_folders->index(root));
        m_treeRoot = root;
    }
    if (folder != m_treeFolder) {
        m_treeFolder = folder;
        revealFolder();
    }

    // The list mirrors the browser's selection; only the user's own moves go to the controller.
    QListWidget* files = w->fileList();
    const QSignalBlocker blockFiles(files);
    QStringList shown;
    for (int i = 0; i < files->count(); ++i)
        shown << files->item(i)->text();
    if (shown != browser.files()) {
        files->clear();
        files->addItems(browser.files());
    }
    files->setCurrentRow(browser.selected());
}

void MainWindowBinder::placeWindow()
{
    const MainModel& m = m_controller->model();
    const int x = static_cast<int>(std::floor(m.left / AppController::kTwipsPerPixel));
    const int y = static_cast<int>(std::floor(m.top / AppController::kTwipsPerPixel));
    m_window->move(x, y);
}

void MainWindowBinder::setHotkey(HotkeyController* hotkey)
{
    m_hotkey = hotkey;
    connect(hotkey, &HotkeyController::stateChanged, this, &MainWindowBinder::refreshHotkey);
    refreshHotkey();
}

void MainWindowBinder::refreshWindow()
{
    const MainModel& m = m_controller->model();
    MainWindow* w = m_window;
    // While hidden the window takes the model's position; while shown, the user's moves are
    // written into the model.
    if (!w->isVisible())
        placeWindow();
    {
        const QSignalBlocker blockRun(w->changeOnRunCheck());
        const QSignalBlocker blockExit(w->changeOnExitCheck());
        w->changeOnRunCheck()->setChecked(m.changeOnRun);
        w->changeOnExitCheck()->setChecked(m.changeOnExit);
    }
    if (QAbstractButton* button = w->orderGroup()->button(static_cast<int>(m.changeOrder)))
        button->setChecked(true);
    w->fileList()->setToolTip(m.fileListToolTip);
    w->setResolutionLine(m.resolutionText);
    if (m.windowVisible != w->isVisible())
        w->setVisible(m.windowVisible);
}

void MainWindowBinder::refreshOptions()
{
    const LayoutOptions& o = m_controller->options();
    MainWindow* w = m_window;
    auto select = [](QButtonGroup* group, int id) {
        if (QAbstractButton* button = group->button(id))
            button->setChecked(true);
    };
    select(w->layoutGroup(), static_cast<int>(o.layout()));
    select(w->largeGroup(), static_cast<int>(o.largeMode()));
    select(w->smallGroup(), static_cast<int>(o.smallMode()));
    {
        const QSignalBlocker blockAspect(w->keepAspectCheck());
        w->keepAspectCheck()->setChecked(o.keepAspect());
    }
    w->backColorCheck()->setChecked(o.backColorChecked());
    setTextIfChanged(w->thresholdField(), o.thresholdText());
    {
        const QSignalBlocker blockScroll(w->thresholdScroll());
        w->thresholdScroll()->setValue(o.threshold());
    }

    // Which layout controls can be used now, and the swatch.
    w->backColorCheck()->setEnabled(o.backColorEnabled());
    w->keepAspectCheck()->setEnabled(o.keepAspectEnabled());
    for (QWidget* part :
         {static_cast<QWidget*>(w->largeFrame()), static_cast<QWidget*>(w->smallFrame()),
          static_cast<QWidget*>(w->thresholdField()), static_cast<QWidget*>(w->thresholdScroll())})
        part->setEnabled(o.autoEnabled());
    for (int i = 1; i <= 3; ++i) {
        w->largeOption(i)->setEnabled(o.autoEnabled());
        w->smallOption(i)->setEnabled(o.autoEnabled());
    }
    w->setSwatchColor(m_controller->swatchColor());
    w->swatch()->setVisible(o.swatchVisible());
}

void MainWindowBinder::refreshSchedule()
{
    const ChangeSchedule& s = m_controller->schedule();
    MainWindow* w = m_window;
    setTextIfChanged(w->intervalField(), s.intervalText());
    if (w->intervalSpinner()->value() != s.spinnerValue()) {
        const QSignalBlocker blockSpinner(w->intervalSpinner());
        w->intervalSpinner()->setValue(s.spinnerValue());
    }
    if (w->timerCheck()->isChecked() != s.isTimerEnabled()) {
        const QSignalBlocker blockTimer(w->timerCheck());
        w->timerCheck()->setChecked(s.isTimerEnabled());
    }
    setTextIfChanged(w->lastChangeLabel(), s.lastChangeText());
    setTextIfChanged(w->nextChangeLabel(), s.nextChangeText());
    setTextIfChanged(w->remainingLabel(), s.remainingText());
    // The window's icon shows whether timed changes are on, like the tray's.
    const int icon = s.icon() == TimerIcon::On ? 1 : 0;
    if (icon != m_timerIcon) {
        m_timerIcon = icon;
        w->setWindowIcon(AppIcons::timerIcon(icon == 1));
    }
}

void MainWindowBinder::refreshHotkey()
{
    MainWindow* w = m_window;
    if (!m_hotkey)
        return;
    const HotkeyState& s = m_hotkey->state();
    const bool marks[] = {s.checked, s.ctrl, s.alt, s.shift};
    for (int i = 0; i <= 3; ++i) {
        const QSignalBlocker blockBox(w->hotkeyCheck(i));
        w->hotkeyCheck(i)->setChecked(marks[i]);
    }
    setTextIfChanged(w->hotkeyField(), s.keyText);
    // A desktop that offers no global hotkey says so on the box rather than pretending.
    if (!s.supported) {
        w->hotkeyCheck(0)->setEnabled(false);
        w->hotkeyCheck(0)->setToolTip(s.unsupportedReason);
    }
    // While the hotkey is on, its key and boxes are locked.
    w->hotkeyField()->setEnabled(s.editable);
    for (int i = 1; i <= 3; ++i)
        w->hotkeyCheck(i)->setEnabled(s.editable);
}

bool MainWindowBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window->hotkeyField() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab move on through the window, from this field as from any other
        // control; they are never taken as the hotkey, and neither is the Shift held for them.
        if (movesFocus(key->key(), key->modifiers())) {
            m_heldModifier.reset();
            return QObject::eventFilter(watched, event);
        }
        // A modifier key alone becomes the key when it is let go with no other key pressed
        // meanwhile; pressed for another key, it only sets its box with that key.
        if (isModifierKey(key->key())) {
            if (!key->isAutoRepeat())
                m_heldModifier = HeldKey{key->key(), key->modifiers(), key->nativeScanCode(),
                                         key->nativeVirtualKey()};
            return true;
        }
        m_heldModifier.reset();
        // The field shows the key pressed in it; nothing can be typed.
        if (m_hotkey)
            m_hotkey->captureKey(key->key(), key->modifiers(), key->nativeScanCode(),
                                 key->nativeVirtualKey());
        return true;
    }
    if (watched == m_window->hotkeyField() && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && m_heldModifier && m_heldModifier->key == key->key()) {
            const HeldKey held = *std::exchange(m_heldModifier, std::nullopt);
            if (m_hotkey)
                m_hotkey->captureKey(held.key, held.modifiers, held.nativeScanCode,
                                     held.nativeVirtualKey);
        }
        return true;
    }
    if (watched == m_window->hotkeyField() && event->type() == QEvent::FocusOut)
        m_heldModifier.reset();
    if (watched == m_window->hotkeyField() && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The field is where keys are pressed to be taken: the context-menu key opens no menu
        // over it (the right button still does), and it is taken as no hotkey either.
        return true;
    }
    if (watched == m_window->swatch() && event->type() == QEvent::MouseButtonRelease) {
        m_controller->pickBackColor();
        return true;
    }
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (!m_controller->hasEnded()) {
            // Ask; the controller ends the program on Yes and hides the window on No.
            event->ignore();
            m_controller->requestClose();
            return true;
        }
        break;
    case QEvent::Show:
        // A hidden tree cannot scroll: show the current folder once the window is in view.
        QTimer::singleShot(0, this, &MainWindowBinder::revealFolder);
        break;
    case QEvent::WindowStateChange:
        if (m_window->windowState() & Qt::WindowMinimized) {
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
            m_controller->minimised();
        }
        break;
    case QEvent::Move:
        // The window is placed from the model only while hidden, so a move in view is the
        // user's (or the window manager's).
        if (m_window->isVisible())
            m_controller->windowMoved(m_window->x(), m_window->y());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vernoa
