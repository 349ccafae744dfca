/*
 * The forcing-programme window. It has a programme picker with name, season and capacity controls,
 * tabs for the batch grid, the order list and the week table, the season chart below, and print
 * and export buttons. Each action runs through runGuarded and goes to ProgrammeSession. The
 * session's changed signal marks both tables stale and calls programmeChanged, which refreshes the
 * batch model, the chart, the buttons and the summary, and refills only the table on the tab that
 * shows. The batch grid sits behind a sort proxy, so every view row is mapped to a model row
 * before the session sees it.
 */
#include "ui/programme/TProgrammeForm.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/programme/ExportFile.h"
#include "domain/programme/ProgrammeCalendar.h"
#include "domain/programme/ProgrammeCsv.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/season/SeasonModel.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/ui/Ui.h"
#include "report/engine/PageOutput.h"
#include "report/engine/TPageStore.h"
#include "report/forms/TKDprogrammeRepForm.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/cultivardb/TSizeSelDlg.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/programme/ProgrammeBatchModel.h"
#include "ui/programme/ProgrammeSession.h"
#include "ui/programme/SeasonChart.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <limits>

namespace kv {

namespace {

// The window's small questions are fixed-size dialogs with only a close button, as the
// other windows' dialogs are: the window manager offers no maximise for them.
const Qt::WindowFlags QuestionFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Asks the question; a fixed size is what tells the window manager not to offer maximise.
// The input dialog's own layout keeps resetting its maximum width from the entry field, so the
// layout itself is told to hold the dialog at its size.
bool answered(QInputDialog &dialog)
{
    dialog.sizeHint(); // builds the dialog's layout
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    // The constraint is set on the built layout before exec, so the dialog opens at its fixed
    // size.
    return dialog.exec() == QDialog::Accepted;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// An invalid date shows as an empty cell, not as text.
QString dateText(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QStringLiteral("dd-MM-yyyy")) : QString();
}

QString number(qint64 value)
{
    return QLocale().toString(value);
}

// The method of a batch is one of three: chosen from a list, not typed.
class MethodDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The combo's item index is the method value. Its items come from methodNames in order, and
    // the edit role holds that index.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("MethodEditor"));
        box->addItems(ProgrammeBatchModel::methodNames());
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const int method = static_cast<QComboBox *>(editor)->currentIndex();
        // An unchanged choice writes nothing, so closing the editor without picking another method
        // plans nothing again.
        if (method != index.data(Qt::EditRole).toInt())
            model->setData(index, method);
    }
};

// Only what the grower changed is written: an editor left unchanged plans nothing.
class TextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        // Only line edits are compared. The text is trimmed first, so added spaces around the old
        // value count as no change. Any other editor always writes.
        if (line && line->text().trimmed() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A read-only table that selects whole rows, with the given headers and rows a little taller than
// the font.
QTableWidget *figureTable(const QString &name, const QStringList &titles, QWidget *parent)
{
    auto *table = named(new QTableWidget(0, int(titles.size()), parent), name);
    table->setHorizontalHeaderLabels(titles);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setAlternatingRowColors(true);
    return table;
}

// right aligns a number to the right of its cell.
QTableWidgetItem *cell(const QString &text, bool right = false)
{
    auto *item = new QTableWidgetItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

std::optional<qint64> capacityOf(const QLineEdit *edit)
{
    // Group separators are taken out before parsing. An empty edit gives no capacity, which means
    // no limit, and text that does not parse as a number gives 0.
    QString text = edit->text().trimmed();
    text.remove(QLocale().groupSeparator());
    if (text.isEmpty())
        return std::nullopt;
    return text.toLongLong();
}

// Written without group separators, so the text fits the digits-only validator of the edit.
QString capacityText(const std::optional<qint64> &capacity)
{
    return capacity ? QString::number(*capacity) : QString();
}

} // namespace

// Builds the whole window and wires every control through runGuarded. It ends with one
// programmeChanged, so the controls start disabled while nothing is open. The first programme is
// opened only when the window is first shown.
TProgrammeForm::TProgrammeForm(TDMod &dmod, QWidget *parent)
    : QWidget(parent, Qt::Window), dmod_(dmod),
      session_(std::make_unique<ProgrammeSession>(dmod.CdataDatabaseName()))
{
    setObjectName(QStringLiteral("ProgrammeForm"));
    setWindowTitle(QStringLiteral("Broeiprogramma"));

    auto *programmePanel = named(new QWidget(this), QStringLiteral("ProgrammePanel"));
    createProgrammePanel(programmePanel);

    Splitter = named(new QSplitter(Qt::Vertical, this), QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Tabs = named(new QTabWidget(Splitter), QStringLiteral("Tabs"));
    // The batch page must be tab 0, because ChartWeekClicked and AddSchedule switch to index 0 to
    // show the batches.
    Tabs->addTab(createBatchPage(), QStringLiteral("&Partijen"));
    OrderGrid = figureTable(QStringLiteral("OrderGrid"),
                            {QStringLiteral("Cultivar"), QStringLiteral("Herkomst"), QStringLiteral("Zift"),
                             QStringLiteral("Bollen"), QStringLiteral("Voorraad"), QStringLiteral("Tekort"),
                             QStringLiteral("Eerste G-stadium"), QStringLiteral("Eerste koeling")},
                            Tabs);
    Tabs->addTab(OrderGrid, QStringLiteral("Bestel&lijst"));
    WeekGrid =
        figureTable(QStringLiteral("WeekGrid"),
                    {QStringLiteral("Week"), QStringLiteral("Maandag"), QStringLiteral("Tussentemp. kisten"),
                     QStringLiteral("Tussentemp. bollen"), QStringLiteral("Koelcel kisten"),
                     QStringLiteral("Koelcel bollen"), QStringLiteral("Kas trays"),
                     QStringLiteral("Kas bollen"), QStringLiteral("Oogst"), QStringLiteral("Overloop")},
                    Tabs);
    Tabs->addTab(WeekGrid, QStringLiteral("W&eken"));
    // The splitter holds the tabs above and the chart below, with equal stretch, starting at 400
    // and 330 pixels.
    Chart = new SeasonChart(Splitter);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({400, 330});

    AfdrukkenBtn =
        named(new QPushButton(QStringLiteral("&Afdrukken\u2026"), this), QStringLiteral("AfdrukkenBtn"));
    VoorbeeldBtn = named(new QPushButton(QStringLiteral("&Voorbeeld"), this), QStringLiteral("VoorbeeldBtn"));
    PdfBtn = named(new QPushButton(QStringLiteral("Opslaan als PD&F\u2026"), this), QStringLiteral("PdfBtn"));
    CsvBtn =
        named(new QPushButton(QStringLiteral("Exporteren naar &CSV\u2026"), this), QStringLiteral("CsvBtn"));
    CsvBtn->setToolTip(QStringLiteral("De weken, of de bestellijst wanneer die getoond wordt"));
    AgendaBtn = named(new QPushButton(QStringLiteral("Exporteren naar a&genda\u2026"), this),
                      QStringLiteral("AgendaBtn"));
    auto *output = new QHBoxLayout;
    output->setSpacing(4);
    for (QPushButton *button : {AfdrukkenBtn, VoorbeeldBtn, PdfBtn, CsvBtn, AgendaBtn})
        output->addWidget(button);
    output->addStretch();
    connect(AfdrukkenBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AfdrukkenBtnClick(); }); });
    connect(VoorbeeldBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { VoorbeeldBtnClick(); }); });
    connect(PdfBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { PdfBtnClick(); }); });
    connect(CsvBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { CsvBtnClick(); }); });
    connect(AgendaBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { AgendaBtnClick(); }); });

    SummaryLabel = named(new QLabel(this), QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    SluitenBtn = named(new QPushButton(QStringLiteral("&Sluiten"), this), QStringLiteral("SluitenBtn"));
    auto *foot = new QHBoxLayout;
    foot->addWidget(SummaryLabel, 1);
    foot->addWidget(SluitenBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(programmePanel);
    layout->addWidget(Splitter, 1);
    layout->addLayout(output);
    layout->addLayout(foot);
    resize(1180, 800);
    // Called after the 1180 by 800 resize, so it can only shrink the window to the screen.
    fitToScreen();

    connect(SluitenBtn, &QPushButton::clicked, this, &QWidget::close);
    // A tab switch calls programmeChanged, so a stale table is filled when it comes into view.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { runGuarded([this] { programmeChanged(); }); });
    connect(Chart, &SeasonChart::weekClicked, this,
            [this](int index) { runGuarded([this, index] { ChartWeekClicked(index); }); });
    // Every session change marks both tables stale. programmeChanged then refills only the one
    // whose tab shows; the other waits until its tab is chosen.
    connect(session_.get(), &ProgrammeSession::changed, this, [this] {
        ordersStale_ = weeksStale_ = true;
        programmeChanged();
    });
    // Shows the state with nothing open, before the first show opens a programme.
    programmeChanged();
}

TProgrammeForm::~TProgrammeForm()
{
    // A cell still being edited is written while the programme is still there.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

// Row 0 holds the picker and the programme buttons, row 1 the season caption and both capacity
// edits; grid column 5 takes the spare width.
void TProgrammeForm::createProgrammePanel(QWidget *panel)
{
    ProgrammaLabel =
        named(new QLabel(QStringLiteral("Program&ma:"), panel), QStringLiteral("ProgrammaLabel"));
    ProgrammeCBox = named(new QComboBox(panel), QStringLiteral("ProgrammeCBox"));
    ProgrammeCBox->setMinimumContentsLength(24);
    ProgrammeCBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ProgrammaLabel->setBuddy(ProgrammeCBox);
    NieuwBtn = named(new QPushButton(QStringLiteral("&Nieuw\u2026"), panel), QStringLiteral("NieuwBtn"));
    HernoemBtn =
        named(new QPushButton(QStringLiteral("&Hernoemen\u2026"), panel), QStringLiteral("HernoemBtn"));
    VerwijderBtn =
        named(new QPushButton(QStringLiteral("Verwij&deren"), panel), QStringLiteral("VerwijderBtn"));
    KopieerBtn = named(new QPushButton(QStringLiteral("&Kopiëren naar seizoen\u2026"), panel),
                       QStringLiteral("KopieerBtn"));
    SeizoenLabel = named(new QLabel(QStringLiteral("Seizoen:"), panel), QStringLiteral("SeizoenLabel"));
    SeizoenText = named(new QLabel(panel), QStringLiteral("SeizoenText"));
    QFont bold = SeizoenText->font();
    bold.setBold(true);
    SeizoenText->setFont(bold);
    KoelCapLabel = named(new QLabel(QStringLiteral("Capaciteit k&oelcel (kisten):"), panel),
                         QStringLiteral("KoelCapLabel"));
    KoelCapEdit = named(new QLineEdit(panel), QStringLiteral("KoelCapEdit"));
    KasCapLabel =
        named(new QLabel(QStringLiteral("Capaciteit kas (t&rays):"), panel), QStringLiteral("KasCapLabel"));
    KasCapEdit = named(new QLineEdit(panel), QStringLiteral("KasCapEdit"));
    for (QLineEdit *edit : {KoelCapEdit, KasCapEdit}) {
        // Digits only; empty is accepted too: no limit.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
        edit->setPlaceholderText(QStringLiteral("geen grens"));
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("geen grens0000")) + 12);
        edit->setToolTip(QStringLiteral("Leeg: geen grens"));
        // editingFinished comes on Return or when the edit loses focus, and CapacityEdited always
        // reads both edits.
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { runGuarded([this] { CapacityEdited(); }); });
    }
    KoelCapLabel->setBuddy(KoelCapEdit);
    KasCapLabel->setBuddy(KasCapEdit);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *button : {NieuwBtn, HernoemBtn, VerwijderBtn, KopieerBtn})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addWidget(ProgrammaLabel, 0, 0);
    grid->addWidget(ProgrammeCBox, 0, 1);
    grid->addLayout(buttons, 0, 2, 1, 4);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(SeizoenText);
    figures->addSpacing(16);
    figures->addWidget(KoelCapLabel);
    figures->addWidget(KoelCapEdit);
    figures->addSpacing(16);
    figures->addWidget(KasCapLabel);
    figures->addWidget(KasCapEdit);
    figures->addStretch();
    grid->addWidget(SeizoenLabel, 1, 0);
    grid->addLayout(figures, 1, 1, 1, 5);
    grid->setColumnStretch(5, 1);

    // activated comes only from the grower's choice, not from fillNames setting the index, and
    // fillNames also blocks the box's signals while it rebuilds.
    connect(ProgrammeCBox, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { ProgrammeCBoxActivated(index); }); });
    connect(NieuwBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { NieuwBtnClick(); }); });
    connect(HernoemBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { HernoemBtnClick(); }); });
    connect(VerwijderBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { VerwijderBtnClick(); }); });
    connect(KopieerBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { KopieerBtnClick(); }); });
}

// The model wraps the session. The proxy sorts on SortRole but does not re-sort when data changes,
// so a row stays put while it is edited, and the header starts with no sort column.
QWidget *TProgrammeForm::createBatchPage()
{
    auto *page = named(new QWidget, QStringLiteral("BatchPage"));
    model_ = new ProgrammeBatchModel(*session_, this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(ProgrammeBatchModel::SortRole);
    sorted_->setDynamicSortFilter(false);

    BatchGrid = named(new QTableView(page), QStringLiteral("BatchGrid"));
    BatchGrid->setModel(sorted_);
    BatchGrid->setSortingEnabled(true);
    BatchGrid->horizontalHeader()->setSortIndicatorShown(true);
    BatchGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    BatchGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing starts an edit. In the cultivar, origin and size columns the event filter takes
    // Return, Enter and F2 first, and in the cultivar and origin columns printable keys too, and
    // opens a chooser instead.
    BatchGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    BatchGrid->setItemDelegate(new TextDelegate(BatchGrid));
    BatchGrid->setItemDelegateForColumn(ProgrammeBatchModel::MethodColumn, new MethodDelegate(BatchGrid));
    BatchGrid->verticalHeader()->setDefaultSectionSize(BatchGrid->fontMetrics().height() + 6);
    BatchGrid->verticalHeader()->hide();
    BatchGrid->setWordWrap(false);
    BatchGrid->setToolTip(QString());
    // The filter turns keys in the record and size columns into the choosers.
    BatchGrid->installEventFilter(this);
    // Column widths fit the widest value each can hold, so texts stay whole.
    const QFontMetrics metrics = BatchGrid->fontMetrics();
    const auto width = [&](const QString &sample) { return metrics.horizontalAdvance(sample) + 18; };
    const QString date = QStringLiteral("00-00-0000");
    // One width per model column, in column order. The method column gets 16 more pixels for the
    // combo's drop-down button.
    const int widths[ProgrammeBatchModel::ColumnCount] = {width(QStringLiteral("Cultivar naam wat langer")),
                                                          width(QStringLiteral("Noordoostpolder")),
                                                          width(QStringLiteral("Zift00")),
                                                          width(QStringLiteral("IJstulpen")) + 16,
                                                          width(date),
                                                          width(QStringLiteral("0.000.000")),
                                                          width(date),
                                                          width(QStringLiteral("wk 00")),
                                                          width(date),
                                                          width(QStringLiteral("wk 00")),
                                                          width(date),
                                                          width(QStringLiteral("wk 00")),
                                                          width(date),
                                                          width(QStringLiteral("wk 00")),
                                                          width(QStringLiteral("Kisten0")),
                                                          width(QStringLiteral("Trays00")),
                                                          width(QStringLiteral("te laat (000 dagen)"))};
    for (int column = 0; column < ProgrammeBatchModel::ColumnCount; ++column)
        BatchGrid->setColumnWidth(column, widths[column]);
    BatchGrid->horizontalHeader()->setStretchLastSection(true);
    // A double click maps the view row to the model row. The size column opens the size chooser,
    // and any column up to origin opens the record chooser.
    connect(BatchGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        runGuarded([this, index] {
            const int row = sorted_->mapToSource(index).row();
            if (index.column() == ProgrammeBatchModel::SizeColumn)
                chooseSizeOf(row);
            else if (index.column() <= ProgrammeBatchModel::OriginColumn)
                chooseRecordOf(row, QString());
        });
    });

    PartijToevoegenBtn = named(new QPushButton(QStringLiteral("Partij &toevoegen\u2026"), page),
                               QStringLiteral("PartijToevoegenBtn"));
    PartijVerwijderBtn = named(new QPushButton(QStringLiteral("Partij ver&wijderen"), page),
                               QStringLiteral("PartijVerwijderBtn"));
    connect(PartijToevoegenBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { PartijToevoegenBtnClick(); }); });
    connect(PartijVerwijderBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { PartijVerwijderBtnClick(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PartijToevoegenBtn);
    buttons->addWidget(PartijVerwijderBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(BatchGrid, 1);
    layout->addLayout(buttons);
    return page;
}

void TProgrammeForm::fitToScreen()
{
    // Without a screen there is nothing to fit to, and the size stays as set.
    const QScreen *shown = screen();
    if (!shown)
        return;
    // On a small screen the window takes the free area less the window manager's title bar and
    // borders, never less than what its rows need.
    const QRect available = shown->availableGeometry();
    // On a free area of 1280 by 720, room is 1272 by 688. The window then becomes 1180 by 688
    // unless its minimum size hint is larger, and since 688 is short of 800 it moves to the free
    // area's top left.
    const QSize room = available.size() - QSize(8, 32);
    resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    if (room.width() < 1180 || room.height() < 800)
        move(available.topLeft());
}

void TProgrammeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // opened_ makes only the first show open a programme. ensureProgrammeFor sets it too, so a
    // window first shown by AddSchedule keeps the programme it chose.
    if (!opened_) {
        opened_ = true;
        runGuarded([this] { openFirstProgramme(); });
    }
}

void TProgrammeForm::openFirstProgramme()
{
    // A programme already open is kept. Otherwise the first name in the session's list opens, and
    // with no names the window stays empty.
    if (!session_->isOpen()) {
        const QStringList names = session_->names();
        if (!names.isEmpty())
            session_->open(names.constFirst());
    }
    fillNames();
}

void TProgrammeForm::ShowProgramme()
{
    // A minimised window is restored first, so that show, raise and activate bring it to the
    // front.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TProgrammeForm::fillNames()
{
    // Signals are blocked while the box is rebuilt, so clearing and refilling it activates
    // nothing. With no programme open, no item is current.
    const QSignalBlocker blocker(ProgrammeCBox);
    ProgrammeCBox->clear();
    ProgrammeCBox->addItems(session_->names());
    ProgrammeCBox->setCurrentIndex(session_->isOpen() ? ProgrammeCBox->findText(session_->programme().name)
                                                      : -1);
}

int TProgrammeForm::currentSeason() const
{
    // The open programme's season comes first, then what seasonSource_ gives. Failing both, July
    // or later counts for the season that starts that year, and an earlier month counts for the
    // season that began the year before.
    if (session_->isOpen())
        return session_->programme().season;
    if (seasonSource_)
        return seasonSource_();
    const QDate today = Clock::today();
    return today.month() >= 7 ? today.year() : today.year() - 1;
}

// Shows the session's state in every control. It only reads from the session, so it can run after
// any change and on every tab switch.
void TProgrammeForm::programmeChanged()
{
    const bool open = session_->isOpen();
    const Programme &programme = session_->programme();
    const ProgrammeResult &result = session_->result();
    model_->refresh();
    Chart->setProgramme(result, {programme.coldRoomBoxes, programme.greenhouseTrays});
    for (QWidget *widget :
         std::initializer_list<QWidget *>{HernoemBtn, VerwijderBtn, KopieerBtn, KoelCapEdit, KasCapEdit,
                                          PartijToevoegenBtn, PartijVerwijderBtn})
        widget->setEnabled(open);
    SeizoenText->setText(open ? SeasonModel::SeasonCaption(programme.season) : QString());
    // An edit that has focus keeps what the grower is typing; it is overwritten only when it is
    // not being edited.
    if (!KoelCapEdit->hasFocus())
        KoelCapEdit->setText(capacityText(programme.coldRoomBoxes));
    if (!KasCapEdit->hasFocus())
        KasCapEdit->setText(capacityText(programme.greenhouseTrays));
    // The box is rebuilt only when it shows a name other than the open programme's.
    if (ProgrammeCBox->currentText() != programme.name && open)
        fillNames();

    // Batches that are not counted are unplannable, and counted batches with late days are late.
    // Overflow weeks are collected once each, so a week over both capacities counts once, and two
    // such weeks read "overloop in 2 weken".
    int unplannable = 0, late = 0;
    for (const BatchResult &batch : result.batches) {
        unplannable += batch.counted() ? 0 : 1;
        late += batch.counted() && batch.lateDays > 0 ? 1 : 0;
    }
    QStringList summary;
    if (!open)
        summary << QStringLiteral("Geen programma geopend: kies er een of maak een nieuw.");
    else {
        summary << (result.batches.size() == 1 ? QStringLiteral("1 partij")
                                               : QStringLiteral("%1 partijen").arg(result.batches.size()));
        if (unplannable)
            summary << QStringLiteral("%1 niet planbaar").arg(unplannable);
        if (late)
            summary << QStringLiteral("%1 te laat").arg(late);
        QList<IsoWeek> overflowing;
        for (const Overflow &overflow : result.overflows)
            if (!overflowing.contains(overflow.week))
                overflowing << overflow.week;
        summary << (overflowing.isEmpty() ? QStringLiteral("geen overloop")
                    : overflowing.size() == 1
                        ? QStringLiteral("overloop in week %1").arg(overflowing.constFirst().week)
                        : QStringLiteral("overloop in %1 weken").arg(overflowing.size()));
    }
    SummaryLabel->setText(summary.join(QStringLiteral(" \u00B7 ")));

    // Only the table on screen is filled, and only when a change came after its last fill.
    if (Tabs->currentWidget() == OrderGrid && ordersStale_)
        fillOrders();
    if (Tabs->currentWidget() == WeekGrid && weeksStale_)
        fillWeeks();
}

void TProgrammeForm::fillOrders()
{
    const QList<BulbOrder> &orders = session_->result().orders;
    // One row per bulb order of the result, with the columns in the order of the headers set in
    // the constructor. A shortfall above zero is shown in red.
    OrderGrid->setRowCount(int(orders.size()));
    for (int row = 0; row < orders.size(); ++row) {
        const BulbOrder &order = orders.at(row);
        OrderGrid->setItem(row, 0, cell(order.cultivar));
        OrderGrid->setItem(row, 1, cell(order.origin));
        OrderGrid->setItem(row, 2, cell(order.size));
        OrderGrid->setItem(row, 3, cell(number(order.bulbs), true));
        OrderGrid->setItem(row, 4, cell(number(order.remaining), true));
        auto *shortfall = cell(number(order.shortfall), true);
        if (order.shortfall > 0)
            shortfall->setForeground(QColor(0xB0, 0x10, 0x10));
        OrderGrid->setItem(row, 5, shortfall);
        OrderGrid->setItem(row, 6, cell(dateText(order.firstGStage)));
        OrderGrid->setItem(row, 7, cell(dateText(order.firstCoolingStart)));
    }
    OrderGrid->resizeColumnsToContents();
    ordersStale_ = false;
}

void TProgrammeForm::fillWeeks()
{
    const ProgrammeResult &result = session_->result();
    WeekGrid->setRowCount(int(result.weeks.size()));
    for (int row = 0; row < result.weeks.size(); ++row) {
        const WeekLoad &week = result.weeks.at(row);
        QStringList places;
        // The overflow places of each week are gathered first, for the overflow column and the
        // colouring below.
        for (const Overflow &overflow : result.overflows)
            if (overflow.week == week.week)
                places << (overflow.place == Overflow::ColdRoom ? QStringLiteral("koelcel")
                                                                : QStringLiteral("kas"));
        WeekGrid->setItem(row, 0, cell(QStringLiteral("wk %1 %2").arg(week.week.week).arg(week.week.year)));
        WeekGrid->setItem(row, 1, cell(dateText(week.week.monday())));
        // The seven figures fill columns 2 to 8 in the order of the headers.
        const qint64 values[] = {
            week.intermediate.units, week.intermediate.bulbs, week.coldRoom.units, week.coldRoom.bulbs,
            week.greenhouse.units,   week.greenhouse.bulbs,   week.harvest};
        for (int i = 0; i < 7; ++i)
            WeekGrid->setItem(row, 2 + i, cell(number(values[i]), true));
        auto *overflow = cell(places.join(QStringLiteral(" en ")));
        if (!places.isEmpty()) {
            overflow->setBackground(QColor(0xF4, 0xA8, 0xA8));
            // The overflow column is tinted, as is the units column of the place: 4 for the cold
            // room, otherwise 6, and 6 as well when two places are listed.
            const int column = places.contains(QStringLiteral("koelcel")) ? 4 : 6;
            WeekGrid->item(row, column)->setBackground(QColor(0xF4, 0xA8, 0xA8));
            if (places.size() == 2)
                WeekGrid->item(row, 6)->setBackground(QColor(0xF4, 0xA8, 0xA8));
        }
        WeekGrid->setItem(row, 9, overflow);
    }
    WeekGrid->resizeColumnsToContents();
    weeksStale_ = false;
}

// ---------------------------------------------------------------- programme

void TProgrammeForm::ProgrammeCBoxActivated(int index)
{
    const QString name = ProgrammeCBox->itemText(index);
    // Choosing the open programme again does nothing. A name that no longer opens gives a warning,
    // and fillNames runs either way, so the list shows what the database now holds.
    if (!session_->isOpen() || session_->programme().name != name)
        if (!session_->open(name))
            Ui::instance().messageDlg(
                QStringLiteral("Het programma '%1' is niet meer in de database.").arg(name),
                MsgDlgType::Warning, MsgDlgBtn::OK);
    fillNames();
}

std::optional<QString> TProgrammeForm::askName(const QString &title, const QString &label,
                                               const QString &proposal)
{
    // Returns the trimmed text, or nothing when the grower cancels. The name itself is checked
    // where the session uses it.
    QInputDialog dialog(this, QuestionFlags);
    dialog.setObjectName(QStringLiteral("NaamDlg"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(proposal);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuleren"));
    if (!answered(dialog))
        return std::nullopt;
    return dialog.textValue().trimmed();
}

void TProgrammeForm::NieuwBtnClick()
{
    // The new programme is for currentSeason, which is the open programme's season when one is
    // open. create throws for a name in use, and the error leaves the click through runGuarded.
    const int season = currentSeason();
    const auto name = askName(QStringLiteral("Nieuw programma"),
                              QStringLiteral("Naam van het nieuwe programma voor seizoen %1:")
                                  .arg(SeasonModel::SeasonCaption(season)),
                              QStringLiteral("Programma %1").arg(SeasonModel::SeasonCaption(season)));
    if (!name)
        return;
    session_->create(*name, season);
    fillNames();
}

void TProgrammeForm::HernoemBtnClick()
{
    const QString current = session_->programme().name;
    const auto name = askName(QStringLiteral("Programma hernoemen"),
                              QStringLiteral("Nieuwe naam voor '%1':").arg(current), current);
    // A cancel or an unchanged name stores nothing.
    if (!name || *name == current)
        return;
    session_->rename(*name);
    fillNames();
}

void TProgrammeForm::VerwijderBtnClick()
{
    const Programme &programme = session_->programme();
    const QString question =
        QStringLiteral("Programma '%1' met %2 verwijderen?")
            .arg(programme.name, programme.batches.size() == 1
                                     ? QStringLiteral("1 partij")
                                     : QStringLiteral("%1 partijen").arg(programme.batches.size()));
    // The question names the number of batches, so the grower sees what goes with the programme.
    if (Ui::instance().messageDlg(question, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No) !=
        ModalResult::Yes)
        return;
    session_->remove();
    // After the removal the first remaining programme opens, as when the window was first shown.
    openFirstProgramme();
}

void TProgrammeForm::KopieerBtnClick()
{
    const Programme &programme = session_->programme();
    QInputDialog seasonDialog(this, QuestionFlags);
    seasonDialog.setObjectName(QStringLiteral("SeizoenDlg"));
    seasonDialog.setWindowTitle(QStringLiteral("Kopiëren naar seizoen"));
    seasonDialog.setLabelText(
        QStringLiteral("Kopie van '%1' voor het seizoen dat begint in:").arg(programme.name));
    seasonDialog.setInputMode(QInputDialog::IntInput);
    // The upper limit is one below MaxYear, and the proposal is the season after the programme's
    // own.
    seasonDialog.setIntRange(SeasonModel::MinYear, SeasonModel::MaxYear - 1);
    seasonDialog.setIntValue(programme.season + 1);
    seasonDialog.setOkButtonText(QStringLiteral("OK"));
    seasonDialog.setCancelButtonText(QStringLiteral("Annuleren"));
    if (!answered(seasonDialog))
        return;
    const int season = seasonDialog.intValue();
    QString proposal = programme.name;
    // The proposed name swaps the old season's caption for the new one. A name without the caption
    // gets the new caption appended, and the proposal is cut to the store's name length.
    proposal.replace(SeasonModel::SeasonCaption(programme.season), SeasonModel::SeasonCaption(season));
    if (proposal == programme.name)
        proposal = QStringLiteral("%1 %2").arg(programme.name, SeasonModel::SeasonCaption(season));
    const auto name =
        askName(QStringLiteral("Kopiëren naar seizoen"),
                QStringLiteral("Naam van de kopie voor seizoen %1:").arg(SeasonModel::SeasonCaption(season)),
                proposal.left(ProgrammeStore::NameLength));
    if (!name)
        return;
    session_->copyTo(*name, season);
    fillNames();
}

void TProgrammeForm::CapacityEdited()
{
    // Nothing is written unless a value differs from the programme's. When the write is refused,
    // both edits are set back to the stored values and the error goes on to the caller.
    if (!session_->isOpen())
        return;
    const Programme &programme = session_->programme();
    const auto cold = capacityOf(KoelCapEdit), greenhouse = capacityOf(KasCapEdit);
    if (cold == programme.coldRoomBoxes && greenhouse == programme.greenhouseTrays)
        return;
    try {
        session_->setCapacities(cold, greenhouse);
    } catch (...) {
        KoelCapEdit->setText(capacityText(programme.coldRoomBoxes));
        KasCapEdit->setText(capacityText(programme.greenhouseTrays));
        throw;
    }
}

// ---------------------------------------------------------------- batches

int TProgrammeForm::selectedRow() const
{
    // Uses the current index, not the selection, mapped to the model row; -1 when there is none.
    const QModelIndex current = BatchGrid->currentIndex();
    return current.isValid() ? sorted_->mapToSource(current).row() : -1;
}

void TProgrammeForm::selectRows(const QList<int> &rows)
{
    // Each model row is mapped into the sorted view and selected across all its columns. The first
    // row becomes current without changing the selection, and the view scrolls to it.
    QItemSelection selection;
    for (const int row : rows) {
        const QModelIndex index = sorted_->mapFromSource(model_->index(row, 0));
        selection.select(index, index.sibling(index.row(), ProgrammeBatchModel::ColumnCount - 1));
    }
    BatchGrid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty()) {
        const QModelIndex first = sorted_->mapFromSource(model_->index(rows.constFirst(), 0));
        BatchGrid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        BatchGrid->scrollTo(first);
    }
}

void TProgrammeForm::ChartWeekClicked(int index)
{
    // Tab 0 is the batch page, so the clicked week's batches show selected there.
    Tabs->setCurrentIndex(0);
    selectRows(Chart->batchesInWeek(index));
}

bool TProgrammeForm::chooseRecord(QString &cultivar, QString &origin, QString &size, const QString &typed)
{
    // With no selection dialog set, the choice counts as cancelled. The chosen record is read from
    // the current row of the size table, not from the dialog.
    auto *dialog = qobject_cast<TCSelectDlg *>(cultivarSelectDialog_.data());
    if (!dialog)
        return false;
    // The dialog opens on the batch's own record, so that OK without a choice keeps it.
    if (!cultivar.isEmpty() && dmod_.tbCdata.Active() &&
        dmod_.tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, origin}) &&
        dmod_.tbCsizes.Active())
        dmod_.tbCsizes.Locate(CultivarField::Size, size);
    // The letter that opened the dialog is the first of its type-ahead, once it shows.
    if (!typed.isEmpty())
        QTimer::singleShot(0, dialog, [dialog, typed] { dialog->FormKeyPress(0, typed); });
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // A cultivar without sizes leaves the size table empty. That is refused, because a batch needs
    // a size record.
    if (!dmod_.tbCsizes.Active() || dmod_.tbCsizes.IsEmpty())
        throw EDatabaseError(
            QStringLiteral("Deze cultivar heeft geen zift: kies een cultivar met een zift."));
    cultivar = dmod_.tbCsizes.FieldByName(CultivarField::Cultivar)->AsString();
    origin = dmod_.tbCsizes.FieldByName(CultivarField::Source)->AsString();
    size = dmod_.tbCsizes.FieldByName(CultivarField::Size)->AsString();
    return true;
}

void TProgrammeForm::chooseRecordOf(int row, const QString &typed)
{
    // Works on a copy of the batch. Only an accepted choice reads the new size record, which
    // throws for a key without one, and then replaces the batch.
    ProgrammeBatch batch = session_->programme().batches.at(row);
    if (!chooseRecord(batch.cultivar, batch.origin, batch.size, typed))
        return;
    batch.record = session_->sizeRecord(batch.cultivar, batch.origin, batch.size);
    session_->changeBatch(row, batch);
    selectRows({row});
}

void TProgrammeForm::chooseSizeOf(int row)
{
    // The size dialog opens on the batch's own size. Cultivar and origin stay as they were; only
    // the size and its record change.
    ProgrammeBatch batch = session_->programme().batches.at(row);
    if (dmod_.tbSizes.Active()) {
        dmod_.tbSizes.First();
        dmod_.tbSizes.Locate(CultivarField::Size, batch.size);
    }
    if (Ui::instance().runDialog(TSizeSelDlg::DialogName) != ModalResult::OK)
        return;
    batch.size = dmod_.tbSizes.FieldByName(CultivarField::Size)->AsString();
    batch.record = session_->sizeRecord(batch.cultivar, batch.origin, batch.size);
    session_->changeBatch(row, batch);
    selectRows({row});
}

std::optional<qint64> TProgrammeForm::askBulbs(const QString &what)
{
    QInputDialog dialog(this, QuestionFlags);
    dialog.setObjectName(QStringLiteral("BollenDlg"));
    dialog.setWindowTitle(QStringLiteral("Toevoegen aan programma"));
    dialog.setLabelText(what);
    dialog.setInputMode(QInputDialog::IntInput);
    // From 1 up to the largest 32-bit value, in steps of 1000, starting at 1000.
    dialog.setIntRange(1, std::numeric_limits<qint32>::max());
    dialog.setIntStep(1000);
    dialog.setIntValue(1000);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuleren"));
    if (!answered(dialog))
        return std::nullopt;
    return dialog.intValue();
}

void TProgrammeForm::PartijToevoegenBtnClick()
{
    // A selected batch is the template, with its method, market date and the rest copied. With
    // none selected, the batch is Grond with a market date on the Friday of week 7 in the year
    // after the season starts.
    ProgrammeBatch batch;
    const int current = selectedRow();
    if (current >= 0) {
        batch = session_->programme().batches.at(current);
    } else {
        batch.method = MethodGrond;
        // A plain market week in the middle of the forcing season: the grower types his own.
        batch.marketDate = IsoWeek{session_->programme().season + 1, 7}.monday().addDays(4);
    }
    if (!chooseRecord(batch.cultivar, batch.origin, batch.size))
        return;
    batch.record = session_->sizeRecord(batch.cultivar, batch.origin, batch.size);
    const auto bulbs = askBulbs(QStringLiteral("Aantal bollen van %1 %2:").arg(batch.cultivar, batch.size));
    if (!bulbs)
        return;
    batch.bulbs = *bulbs;
    // addBatch returns the batch's model row, which is then selected in the view.
    selectRows({session_->addBatch(batch)});
}

void TProgrammeForm::PartijVerwijderBtnClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const ProgrammeBatch &batch = session_->programme().batches.at(row);
    if (Ui::instance().messageDlg(QStringLiteral("Partij %1 %2 (%3 bollen) verwijderen?")
                                      .arg(batch.cultivar, batch.size, number(batch.bulbs)),
                                  MsgDlgType::Confirmation,
                                  MsgDlgBtn::Yes | MsgDlgBtn::No) != ModalResult::Yes)
        return;
    // The session writes the removal and plans again, and its changed signal refreshes the window.
    session_->removeBatch(row);
}

bool TProgrammeForm::ensureProgrammeFor(int season)
{
    // With nothing open, no programmes means one is created for that season, one is opened as it
    // is, and several are offered in a list.
    if (!session_->isOpen()) {
        const QStringList names = session_->names();
        if (names.isEmpty()) {
            session_->create(QStringLiteral("Programma %1").arg(SeasonModel::SeasonCaption(season)), season);
        } else if (names.size() == 1) {
            session_->open(names.constFirst());
        } else {
            QInputDialog dialog(this, QuestionFlags);
            dialog.setObjectName(QStringLiteral("ProgrammaKeuzeDlg"));
            dialog.setWindowTitle(QStringLiteral("Toevoegen aan programma"));
            dialog.setLabelText(QStringLiteral("Aan welk programma?"));
            dialog.setComboBoxItems(names);
            dialog.setComboBoxEditable(false);
            dialog.setOkButtonText(QStringLiteral("OK"));
            dialog.setCancelButtonText(QStringLiteral("Annuleren"));
            // A cancel, or a name that no longer opens, returns false and nothing is added.
            if (!answered(dialog) || !session_->open(dialog.textValue()))
                return false;
        }
        opened_ = true;
        fillNames();
    }
    const Programme &programme = session_->programme();
    // The open programme's season must match the schedule's, or the error names both seasons.
    if (programme.season != season)
        throw EDatabaseError(
            QStringLiteral("Het schema is van seizoen %1, het programma '%2' van seizoen %3. Kies "
                           "in het schema seizoen %3 of open een programma van seizoen %1.")
                .arg(SeasonModel::SeasonCaption(season), programme.name,
                     SeasonModel::SeasonCaption(programme.season)));
    return true;
}

void TProgrammeForm::AddSchedule(const ScheduleOnScreen &schedule)
{
    // The schedule's harvest end becomes the market date. The size record is read before the bulb
    // count is asked, so a key without a record stops before any question. The window is then
    // shown on the batch tab with the new row selected.
    if (!schedule.harvestEnd.isValid() || schedule.cultivar.isEmpty())
        throw EDatabaseError(QStringLiteral("Er is geen schema met een oogsteind om toe te voegen."));
    if (!ensureProgrammeFor(schedule.season))
        return;
    ProgrammeBatch batch;
    batch.cultivar = schedule.cultivar;
    batch.origin = schedule.origin;
    batch.size = schedule.size;
    batch.method = schedule.method;
    batch.marketDate = schedule.harvestEnd;
    batch.record = session_->sizeRecord(batch.cultivar, batch.origin, batch.size);
    const auto bulbs =
        askBulbs(QStringLiteral("Aantal bollen van %1 %2 (%3), oogsteind %4 (%5):")
                     .arg(batch.cultivar, batch.size, ProgrammeBatchModel::methodNames().value(batch.method),
                          dateText(batch.marketDate), ProgrammeBatchModel::weekText(batch.marketDate)));
    if (!bulbs)
        return;
    batch.bulbs = *bulbs;
    const int row = session_->addBatch(batch);
    ShowProgramme();
    Tabs->setCurrentIndex(0);
    selectRows({row});
}

// ---------------------------------------------------------------- paper and files

void TProgrammeForm::PaintChart(QPainter &painter, const QRectF &area) const
{
    // Laid out as on a screen of the paper's shape, so that its type keeps a readable size.
    const qreal height = 440;
    // The width keeps the area's shape at a height of 440: an area of 270 by 90 is laid out at
    // 1320 by 440, and a zero height counts as 1.
    Chart->renderInto(painter, area,
                      QSizeF(height * area.width() / std::max<qreal>(area.height(), 1), height));
}

namespace {
// A print-out that can also go straight to a printer, past the preview.
class ProgrammePrintOut : public TKDprogrammeRepForm {
public:
    using TKDprogrammeRepForm::TKDprogrammeRepForm;

    void printOn(QPrinter &printer)
    {
        // KDreportBeforePrint and KDreportAfterPrint enclose the generation. The after call also
        // runs when generating or printing fails, before the error goes on.
        KDreportBeforePrint();
        try {
            TPageStore store(KDreport.PageLayout());
            KDreport.Generate(store);
            PrintPageStore(store, printer, printer.fromPage(), printer.toPage());
        } catch (...) {
            KDreportAfterPrint();
            throw;
        }
        KDreportAfterPrint();
    }
};
} // namespace

void TProgrammeForm::AfdrukkenBtnClick()
{
    ProgrammePrintOut printOut(session_->programme(), session_->result(),
                               [this](QPainter &painter, const QRectF &area) { PaintChart(painter, area); });
    // The print-out goes on its own paper; the grower's printer set-up stays as it was.
    QPrinter &printer = ProgramPrinter();
    // The keeper holds the printer's setup and puts it back when the click ends. The report's page
    // layout and a full page are set before the dialog, and full page again after it.
    const PrinterSetupKeeper keeper(printer);
    printer.setPageLayout(printOut.KDreport.PageLayout());
    printer.setFullPage(true);
    // A from-to of 0 and 0 clears any page range left from an earlier print.
    printer.setFromTo(0, 0);
    if (Ui::instance().runDialog(PrintDialogName) != ModalResult::OK)
        return;
    printer.setFullPage(true);
    const auto busy = Ui::instance().busyCursor();
    printOut.printOn(printer);
}

void TProgrammeForm::VoorbeeldBtnClick()
{
    TKDprogrammeRepForm::PrintProgramme(
        session_->programme(), session_->result(),
        [this](QPainter &painter, const QRectF &area) { PaintChart(painter, area); });
}

QString TProgrammeForm::chooseFile(const QString &title, const QString &suggested, const QString &extension)
{
    const QString filter = QStringLiteral("%1-bestanden (*.%2)").arg(extension.toUpper(), extension);
    // ChooseFile replaces the file dialog when it is set. A cancel gives an empty path, and a
    // missing extension is added, so "plan" becomes "plan.pdf".
    QString path = ChooseFile ? ChooseFile(title, suggested, filter)
                              : QFileDialog::getSaveFileName(this, title, suggested, filter);
    if (path.isEmpty())
        return path;
    if (!path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        path += QLatin1Char('.') + extension;
    // Never over the database's own files.
    return OutputFile::checked(path, DatabaseLocation::fromName(session_->databaseName()).ownFiles());
}

void TProgrammeForm::PdfBtnClick()
{
    const QString name = session_->programme().name;
    const QString path =
        chooseFile(QStringLiteral("Opslaan als PDF"), QDir::home().filePath(name + QStringLiteral(".pdf")),
                   QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    const auto busy = Ui::instance().busyCursor();
    TKDprogrammeRepForm::SaveProgrammePdf(
        session_->programme(), session_->result(), path,
        [this](QPainter &painter, const QRectF &area) { PaintChart(painter, area); });
}

void TProgrammeForm::CsvBtnClick()
{
    // The order list is written when its tab shows, and the weeks from any other tab, the batch
    // tab included.
    const bool orders = Tabs->currentWidget() == OrderGrid;
    const QString name =
        session_->programme().name + (orders ? QStringLiteral(" bestellijst") : QStringLiteral(" weken"));
    const QString path =
        chooseFile(orders ? QStringLiteral("Bestellijst exporteren naar CSV")
                          : QStringLiteral("Weken exporteren naar CSV"),
                   QDir::home().filePath(name + QStringLiteral(".csv")), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    ExportFile::write(path,
                      orders ? ProgrammeCsv::orders(session_->result())
                             : ProgrammeCsv::weeks(session_->programme(), session_->result()),
                      DatabaseLocation::fromName(session_->databaseName()).ownFiles());
}

void TProgrammeForm::AgendaBtnClick()
{
    const QString path = chooseFile(
        QStringLiteral("Exporteren naar agenda"),
        QDir::home().filePath(session_->programme().name + QStringLiteral(".ics")), QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    // The calendar gets the current time from Clock.
    ExportFile::write(path, ProgrammeCalendar::write(session_->programme(), session_->result(), Clock::now()),
                      DatabaseLocation::fromName(session_->databaseName()).ownFiles());
}

bool TProgrammeForm::eventFilter(QObject *watched, QEvent *event)
{
    // In the cultivar and origin columns, Return, Enter, F2 or any printable key opens the record
    // chooser, and a typed letter starts its type-ahead. In the size column only Return, Enter and
    // F2 open the size chooser. The key is then consumed, so the grid opens no editor.
    if (watched == BatchGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = BatchGrid->currentIndex();
        const int column = current.column();
        const bool recordColumn =
            column == ProgrammeBatchModel::CultivarColumn || column == ProgrammeBatchModel::OriginColumn;
        const bool choose =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2;
        if (current.isValid() && (recordColumn || column == ProgrammeBatchModel::SizeColumn) &&
            (choose || (recordColumn && !key->text().isEmpty() && key->text().front().isPrint()))) {
            const int row = sorted_->mapToSource(current).row();
            const QString typed = choose ? QString() : key->text();
            // The lambda captures by reference; runGuarded is called here, and the filter returns
            // only after it.
            runGuarded([&] {
                if (column == ProgrammeBatchModel::SizeColumn)
                    chooseSizeOf(row);
                else
                    chooseRecordOf(row, typed);
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
