// The display and entry rules of the cultivar data module's fields: periods in days or
// weeks, the earliest G-stage as day/month, the code tables, the unit that follows a size,
// display formats and labels.
#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/GstageminRules.h"
#include "domain/cultivardb/PeriodRules.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/core/Clock.h"
#include "platform/ui/Ui.h"

namespace kv {

namespace {

// The in-between period fields of soil, water and ice. They are all shown and typed in the unit
// held in tussenTunit_.
const QStringList tussenFields = {CultivarField::DnaG20, QStringLiteral("DnaG20_w"),
                                  QStringLiteral("DnaG20_ice")};

// Builds Dk_p1…Dk_p4, then Dk_p1_w…Dk_p4_w, then the single ice field, which makes nine names. For
// example, suffix "_w" with period 2 gives "Dk_p2_w". These fields use kperiodunit_.
QStringList coolingFields()
{
    QStringList names;
    for (const QString &suffix : {QString(), QStringLiteral("_w")})
        for (int period = 1; period <= 4; ++period)
            names << QStringLiteral("Dk_p%1%2").arg(period).arg(suffix);
    names << CultivarField::Dk_p_ice;
    return names;
}

// A code field shown by name and typed as a word.
void ApplyCodeRule(TField *field, QString (*name)(int), int (*fromText)(const QString &))
{
    // The stored integer is shown through name(), and typed text is turned back into a code
    // through fromText() before it is stored.
    field->OnGetText = [name](TField *sender, QString &text, bool) { text = name(sender->AsInteger()); };
    field->OnSetText = [fromText](TField *sender, const QString &text) {
        sender->SetAsInteger(fromText(text));
    };
}

} // namespace

// The unit is passed by pointer, so each display or entry reads the unit current at that moment. A
// later change to tussenTunit_ or kperiodunit_ takes effect without binding the rules again.
void TDMod::ApplyPeriodRule(TField *field, const int *unit)
{
    field->OnGetText = [unit](TField *sender, QString &text, bool) {
        // A null field goes to PeriodDisplayText as nullopt rather than as 0 days.
        text = PeriodDisplayText(sender->IsNull() ? std::nullopt : std::optional<qint64>(sender->AsInteger()),
                                 *unit);
    };
    field->OnSetText = [unit](TField *sender, const QString &text) {
        // When the text yields no day count, the field is cleared rather than set to zero.
        const std::optional<qint64> days = PeriodDaysFromText(text, *unit);
        if (days)
            sender->SetValue(*days); // the field refuses days outside its range
        else
            sender->Clear();
    };
}

// Attaches display and entry handlers, change handlers and display formats to the tables' fields.
// Because the units are read through pointers, one binding is enough for every later unit change.
void TDMod::BindFieldRules()
{
    for (const QString &name : tussenFields)
        ApplyPeriodRule(tbCsizes.FieldByName(name), &tussenTunit_);
    for (const QString &name : coolingFields())
        ApplyPeriodRule(tbCsizes.FieldByName(name), &kperiodunit_);

    TField *gstagemin = tbCsizes.FieldByName(CultivarField::Gstagemin);
    gstagemin->OnGetText = [](TField *sender, QString &text, bool) {
        text = GstageminDisplayText(sender->IsNull() ? std::nullopt
                                                     : std::optional<TDateTime>(sender->AsDateTime()));
    };
    gstagemin->OnSetText = [](TField *sender, const QString &text) {
        // The text carries only day and month, so the parser is given today's date to work from.
        const std::optional<TDateTime> date = GstageminFromText(text, Clock::today());
        if (date)
            sender->SetAsDateTime(*date);
        else
            sender->Clear();
    };

    ApplyCodeRule(tbCsizes.FieldByName(CultivarField::PG_unit), QtyUnitName, QtyUnitFromText);
    ApplyCodeRule(tbCstdOogst.FieldByName(CultivarField::Qtyunit), QtyUnitName, QtyUnitFromText);
    ApplyCodeRule(tbCstdOogstCopy.FieldByName(CultivarField::Qtyunit), QtyUnitName, QtyUnitFromText);
    ApplyCodeRule(tbSizes.FieldByName(CultivarField::QtyUnit), QtyUnitName, QtyUnitFromText);
    ApplyCodeRule(tbSizes.FieldByName(CultivarField::Gebruikstype), GebruikstypeName, GebruikstypeFromText);

    // Main group and product type are chosen from lists that store the code itself; the
    // names are those lists' items, which exist with the cultivar data window.
    const auto listRule = [this](TField *field, QStringList items) {
        field->OnGetText = [this, items](TField *sender, QString &text, bool) {
            // Without the cultivar data window the text is empty. Typed text is ignored, because
            // the window's lists store the code directly.
            text = CdataWindowExists() ? CodeItemText(items, sender->AsInteger()) : QString();
        };
        field->OnSetText = [](TField *, const QString &) {};
    };
    listRule(tbCdata.FieldByName(CultivarField::Hoofdgroep), HoofdgroepItems());
    listRule(tbCdata.FieldByName(CultivarField::ProductType), ProductTypeItems());

    // A size brings the unit its quantities are counted in.
    tbCsizes.FieldByName(CultivarField::Size)->OnChange = [this](TField *sender) {
        // Sets the unit in the same record as the size. A size missing from the size table gives 0
        // (see SizeQtyUnit).
        sender->DataSet()->FieldByName(CultivarField::PG_unit)->SetAsInteger(SizeQtyUnit(sender->AsString()));
    };
    tbCstdOogst.FieldByName(CultivarField::OogstSize)->OnChange = [this](TField *sender) {
        // Writes to tbCstdOogst's own field, not to sender's data set.
        tbCstdOogst.FieldByName(CultivarField::Qtyunit)->SetAsInteger(SizeQtyUnit(sender->AsString()));
    };

    struct Look {
        TDataSet *dataSet;
        const char *field;
        const char *label;
        const char *format;
        int width;
    };
    // A nullptr label or format, or a width of 0, leaves that setting of the field as it was.
    const Look looks[] = {
        {&tbCsizes, "PG_fusten", nullptr, "#0.###", 0},
        {&tbCsizes, "PG_restfustqty", nullptr, "#0.###", 0},
        {&tbAllCsizes, "PG_fusten", nullptr, "#0.###", 0},
        {&tbCsizes, "Qtypermetermin", "MinStks/m", "#0", 0},
        {&tbCsizes, "Qtypermetermax", "MaxStks/m", "#0", 0},
        {&tbAllCsizes, "Qtypermetermin", "MinStks/m", "#0", 0},
        {&tbAllCsizes, "Qtypermetermax", "MaxStks/m", "#0", 0},
        {&tbCsizes, "Locatie_broei", "Loc.Broeibollen", nullptr, 0},
        {&tbCsizes, "Locatie_pltgd", "Loc.Plantgoed", nullptr, 0},
        {&tbSizes, "Size", nullptr, nullptr, 5},
        {&tbSizes, "QtyUnit", nullptr, nullptr, 10},
        {&tbSizes, "Gebruikstype", nullptr, nullptr, 10},
        {&tbSizes, "StdBroeiKprijs", "Std.Broei-kostprijs", nullptr, 10},
        {&tbLocaties, "Temp", "Temp [oC]", nullptr, 0},
        {&tbLocaties, "Humrel", "Rel.Vocht.[%]", nullptr, 0},
        {&tbLocaties, "Oppm2", "Opp[m2]", nullptr, 0},
        {&tbLocaties, "Inhm3", "Inh[m3]", nullptr, 0},
    };
    for (const Look &look : looks) {
        TField *field = look.dataSet->FieldByName(QString::fromLatin1(look.field));
        if (look.label)
            field->SetDisplayLabel(QString::fromLatin1(look.label));
        if (look.format)
            field->SetDisplayFormat(QString::fromLatin1(look.format));
        if (look.width > 0)
            field->SetDisplayWidth(look.width);
    }
}

void TDMod::SetPeriodUnits(int tussen, int koel)
{
    // Only days and weeks exist; any other stored value is taken as weeks, as its
    // label says, so that display, entry and label always agree.
    tussenTunit_ = tussen == PeriodUnit::Days ? PeriodUnit::Days : PeriodUnit::Weeks;
    kperiodunit_ = koel == PeriodUnit::Days ? PeriodUnit::Days : PeriodUnit::Weeks;
    // The labels are derived from the units after they are normalised, so a stored 7 becomes weeks
    // and gets the weeks label.
    tussenLabelText_ = TussenLabelFor(tussenTunit_);
    koudeLabelText_ = KoudeLabelFor(kperiodunit_);
    // The schedule window's callback is optional. When it is unset, the labels are only kept in
    // this module.
    if (scheduleWindow_.SetPeriodLabels)
        scheduleWindow_.SetPeriodLabels(tussenLabelText_, koudeLabelText_);
    // The allowed input characters must follow the unit too, or entry would refuse text that
    // display produces.
    SetPeriodInputChars();
}

void TDMod::SetPeriodInputChars()
{
    for (const QString &name : tussenFields)
        tbCsizes.FieldByName(name)->SetValidChars(PeriodInputChars(tussenTunit_));
    for (const QString &name : coolingFields())
        tbCsizes.FieldByName(name)->SetValidChars(PeriodInputChars(kperiodunit_));
}

void TDMod::EditCultivarDataSettings()
{
    Ui::instance().runDialog(QStringLiteral("BroeiDataOpt"));
    for (TTable *table : {&tbCdata, &tbCsizes})
        if (table->Active())
            table->Refresh();
    // Passes the current units through SetPeriodUnits again. This normalises any values stored
    // meanwhile by SetPeriodUnitValues and updates labels and input characters to match.
    SetPeriodUnits(tussenTunit_, kperiodunit_);
    if (cdataWindow_ && cdataWindow_->PeriodLabelsChanged)
        cdataWindow_->PeriodLabelsChanged();
}

void TDMod::SetPeriodUnitValues(int tussen, int koel)
{
    // Stores the units as given, without normalising them, relabelling, or changing the input
    // characters. Display and entry see the new values at once through the bound pointers, but
    // labels catch up only after SetPeriodUnits.
    tussenTunit_ = tussen;
    kperiodunit_ = koel;
}

int TDMod::SizeQtyUnit(const QString &size)
{
    // When the size table is not open, the result is 0, the same as for a size that is not found.
    if (!tbSizes.Active())
        return 0;
    const QVariant unit = tbSizes.Lookup(CultivarField::Size, {size}, CultivarField::QtyUnit);
    return unit.isNull() ? 0 : unit.toInt();
}

} // namespace kv
