#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPainter;
class QRectF;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kv {

class ProgrammeBatchModel;
class ProgrammeSession;
class SeasonChart;
class TDMod;

// "Broeiprogramma": a season's forcing programme of the cultivar database. At the top
// the programme (chosen from the stored ones; new, rename, delete, copy to another
// season), its season and the nursery's capacities; in the middle its batches (edited
// in place, sorted by any column), the order list and the weekly figures; below the
// season chart. Every change is stored and planned at once. Not modal; the program has
// one, opened from the schedule window and the cultivar data window.
class TProgrammeForm : public QWidget {
    Q_OBJECT
public:
    // A batch as the schedule window has it on screen.
    struct ScheduleOnScreen {
        QString cultivar, origin, size;
        int method = 0;
        int season = 0;
        QDate harvestEnd;
    };

    explicit TProgrammeForm(TDMod &dmod, QWidget *parent = nullptr);
    ~TProgrammeForm() override;

    // The program's cultivar selection dialog, which picks a batch's size record.
    void SetCultivarSelectDialog(QDialog *dialog) { cultivarSelectDialog_ = dialog; }
    // The season a new programme gets: the schedule window's.
    void SetSeasonSource(std::function<int()> season) { seasonSource_ = std::move(season); }

    // Shows the window (restored when minimised), raised and active.
    void ShowProgramme();
    // "Toevoegen aan programma": the schedule on screen becomes a batch of the open
    // programme (or the one the grower picks), harvest end as market date; only the
    // number of bulbs is asked.
    void AddSchedule(const ScheduleOnScreen &schedule);

    ProgrammeSession &session() { return *session_; }
    SeasonChart *seasonChart() const { return Chart; }

    // Where an export or PDF goes: the file dialog (a test puts its answer here).
    std::function<QString(const QString &title, const QString &suggested, const QString &filter)> ChooseFile;
    // The season chart as the print-out draws it: in area of painter, laid out at a
    // screen size of the same shape.
    void PaintChart(QPainter &painter, const QRectF &area) const;

    // --- event handlers ---
    void ProgrammeCBoxActivated(int index);
    void NieuwBtnClick();
    void HernoemBtnClick();
    void VerwijderBtnClick();
    void KopieerBtnClick();
    void CapacityEdited();
    void PartijToevoegenBtnClick();
    void PartijVerwijderBtnClick();
    void ChartWeekClicked(int index);
    void AfdrukkenBtnClick();
    void VoorbeeldBtnClick();
    void PdfBtnClick();
    void CsvBtnClick();
    void AgendaBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void fitToScreen();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // --- programme ---
    QLabel *ProgrammaLabel;
    QComboBox *ProgrammeCBox;
    QPushButton *NieuwBtn;
    QPushButton *HernoemBtn;
    QPushButton *VerwijderBtn;
    QPushButton *KopieerBtn;
    QLabel *SeizoenLabel;
    QLabel *SeizoenText;
    QLabel *KoelCapLabel;
    QLineEdit *KoelCapEdit;
    QLabel *KasCapLabel;
    QLineEdit *KasCapEdit;

    // --- batches, orders, weeks ---
    QSplitter *Splitter;
    QTabWidget *Tabs;
    QTableView *BatchGrid;
    QPushButton *PartijToevoegenBtn;
    QPushButton *PartijVerwijderBtn;
    QTableWidget *OrderGrid;
    QTableWidget *WeekGrid;
    SeasonChart *Chart;

    // --- on paper and in other programs ---
    QPushButton *AfdrukkenBtn;
    QPushButton *VoorbeeldBtn;
    QPushButton *PdfBtn;
    QPushButton *CsvBtn;
    QPushButton *AgendaBtn;

    // --- foot ---
    QLabel *SummaryLabel;
    QPushButton *SluitenBtn;

    void createProgrammePanel(QWidget *panel);
    QWidget *createBatchPage();
    void programmeChanged();
    void fillNames();
    void fillOrders();
    void fillWeeks();
    void openFirstProgramme();
    bool ensureProgrammeFor(int season);
    // The batch's size record through the selection dialog; the typed key starts its
    // type-ahead. False when the grower cancels.
    bool chooseRecord(QString &cultivar, QString &origin, QString &size, const QString &typed = QString());
    void chooseRecordOf(int row, const QString &typed);
    void chooseSizeOf(int row);
    int selectedRow() const;
    void selectRows(const QList<int> &rows);
    std::optional<qint64> askBulbs(const QString &what);
    std::optional<QString> askName(const QString &title, const QString &label, const QString &proposal);
    int currentSeason() const;
    // The chosen file (empty: the grower cancelled), with the extension added.
    QString chooseFile(const QString &title, const QString &suggested, const QString &extension);

    TDMod &dmod_;
    std::unique_ptr<ProgrammeSession> session_;
    ProgrammeBatchModel *model_ = nullptr;
    QSortFilterProxyModel *sorted_ = nullptr;
    QPointer<QDialog> cultivarSelectDialog_;
    std::function<int()> seasonSource_;
    bool ordersStale_ = true;
    bool weeksStale_ = true;
    bool opened_ = false;
};

} // namespace kv
