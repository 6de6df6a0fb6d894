#pragma once

#include <QString>
#include <QVariantList>

namespace velomira::ridudegui {

class PostRideSummary;

// The end-of-ride dialog's figures as its view lays them out: ready texts in
// rows, so that the view only places them.
namespace endrun {

// A value text as a big number shows it: the number large, the unit small.
// The unit is the text's tail after its last digit (white space between
// belongs to neither); a text without such a tail is all number, so a
// duration such as 0:48:52 stays whole.
struct ValueParts
{
    QString number;
    QString unit;
};
ValueParts splitValueText(const QString& text);

// A best effort's window spelled out: "5s" reads "5 s" and "20m" "20 min";
// any other label stays as it is.
QString spelledOutWindow(const QString& label);

// The big numbers, in order: time, distance and climbing always, then the
// average power, the heart rate and the cadence of a ride that measured them
// (the cadence only without heart rate). Each row has "label", "number",
// "unit" and "subLine".
QVariantList bigNumbers(const PostRideSummary& summary);

// Every other figure, as labelled items: rows of "label" and "value".
QVariantList details(const PostRideSummary& summary);

// The best efforts: rows of "label" ("Best 5 s"), "number" and "unit".
QVariantList bestEfforts(const PostRideSummary& summary);

} // namespace endrun

} // namespace velomira::ridudegui
