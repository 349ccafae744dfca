#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kv {

// Background colours of the period data texts.
enum class PanelColor { Window, Aqua, Silver, Lime };

// What the schedule window shows besides the calendars, as the calculation leaves it;
// the window renders it after every change (the changed callback).
struct ScheduleView {
    // The period data panel.
    bool periodCaptionVisible = true;           // "Periode van inhalen" (Label4)
    bool columnCaptionsVisible = true;          // the first three column captions (Label9..Label11)
    QString lastColumnCaption;                  // Label12: "25/2-24/3", or "IJstulpen" for ice tulips
    PanelColor valueColor = PanelColor::Window; // WnaG, wk1..wk4, kd1..kd4 when not highlighted
    std::array<bool, 4> wkHighlighted{};        // lime: the cooling value of that period was used
    std::array<bool, 4> kdHighlighted{};        // lime: the greenhouse value of that period was used
    // Fields the value texts show for the method ("" = the text stays empty).
    QString wnaGField;
    std::array<QString, 4> wkFields;
    std::array<QString, 4> kdFields;

    // The message memo (EMemo): hidden and empty after a reset.
    bool memoVisible = false;
    QStringList memoLines{QStringLiteral("Waarschuwing/Error:")};

    // The harvest end panel (EDatePanel).
    QString harvestEndText;
    bool harvestEndMarked = false;

    bool okEnabled = true;        // OkButton "Schema"
    QString seasonCaption;        // SeizoenText
    int seasonScrollPosition = 0; // CalSBar, 0..100

    // The window's own state as the calculation needs it.
    bool windowVisible = true;
    bool windowActive = true;
    bool periodDatesPanelVisible = true;

    // Highlighted value texts by name, wk1..wk4 then kd1..kd4.
    QStringList highlighted() const;
    // Colour of a value text by name ("wk2", "kd4", "WnaG").
    PanelColor colorOf(const QString &name) const;
};

} // namespace kv
