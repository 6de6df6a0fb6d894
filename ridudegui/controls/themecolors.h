#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The theme's link colours for QML, which SystemPalette does not offer: the
// link colour, darkened or lightened where needed to read (4.5:1) on the
// theme's window, base and alternate base colours, a visited link's colour
// (the link toned towards the text) and the palette's bright text. Rich text
// ignores a text item's own link colour, so screens pass their HTML through
// links() to colour the anchors.
// The named colours below do not follow the theme: they are drawn over
// pictures and map tiles, stand in for a colour a ride lacks, or are a
// partner's own mark, so every theme shows them alike. The palette's roles
// give everything else.
class ThemeColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor link READ link NOTIFY changed)
    Q_PROPERTY(QColor linkVisited READ linkVisited NOTIFY changed)
    Q_PROPERTY(QColor brightText READ brightText NOTIFY changed)
    // A dark veil over the lower part of a picture, under the text on it.
    Q_PROPERTY(QColor pictureScrim READ pictureScrim CONSTANT)
    Q_PROPERTY(QColor pictureText READ pictureText CONSTANT)
    Q_PROPERTY(QColor pictureHighlight READ pictureHighlight CONSTANT)
    // A faint light edge round a mark laid over a picture.
    Q_PROPERTY(QColor pictureEdge READ pictureEdge CONSTANT)
    // The attribution on map tiles, and a ride's route drawn on them.
    Q_PROPERTY(QColor mapLabel READ mapLabel CONSTANT)
    Q_PROPERTY(QColor mapLabelGround READ mapLabelGround CONSTANT)
    Q_PROPERTY(QColor mapRoute READ mapRoute CONSTANT)
    // A difficulty pill whose colour is missing or unreadable.
    Q_PROPERTY(QColor unknownDifficulty READ unknownDifficulty CONSTANT)
    // The partners' buttons, until their own artwork is in the resources.
    Q_PROPERTY(QColor googleBlue READ googleBlue CONSTANT)
    Q_PROPERTY(QColor googleBluePressed READ googleBluePressed CONSTANT)
    Q_PROPERTY(QColor stravaOrange READ stravaOrange CONSTANT)
    Q_PROPERTY(QColor trainingPeaksBlue READ trainingPeaksBlue CONSTANT)
    // The accent (the palette's highlight) as text, such as a card's action:
    // moved until it reads on the theme's grounds as readable() does.
    Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
    // The theme's secondary texts over its pages and cards: the window's text
    // toned towards the window, a date or a sub-line a step fainter, each no
    // fainter than reads (4.5:1) on the theme's grounds and the cards a shade
    // off them.
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY changed)
    Q_PROPERTY(QColor faintText READ faintText NOTIFY changed)
    // Text and marks of a failure, readable (4.5:1) on the theme's window colour.
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    // The mark of a notice that is neither a warning nor a failure ("Ride
    // saved"): the accent, unless the accent is itself a red or an amber (it
    // would read as an error or a warning), then a calm blue.
    Q_PROPERTY(QColor information READ information NOTIFY changed)
    // The green of what is done, live, new or easy. White text does not read
    // on the bright green (2.7:1), nor does it as text on a light theme, so
    // each use has its own shade: the bright green for bars, dots and rings
    // without text; a deeper green for fills under white text (5.4:1); and a
    // green moved until it reads (4.5:1) as text on the theme's grounds (readable()).
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor successFill READ successFill CONSTANT)
    Q_PROPERTY(QColor successText READ successText NOTIFY changed)

    // The theme's tints by role: its text colour laid thinly over a page.
    // Pages and controls read these instead of mixing their own.
    // Every other row of a list.
    Q_PROPERTY(QColor zebra READ zebra NOTIFY changed)
    // A card's or panel's ground, and a disabled button's.
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    // A flat row, item or button under the pointer.
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    // A chip's, field's or quiet button's own ground at rest.
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    // The line of a divider, and the border of a card, field or popup.
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    // A chip's, field's or quiet button's ground under the pointer, or chosen.
    Q_PROPERTY(QColor fillHover READ fillHover NOTIFY changed)
    // The unfilled part of a bar, ring, switch or slider; a faint ring.
    Q_PROPERTY(QColor track READ track NOTIFY changed)
    // A row, item or fill while it is pressed.
    Q_PROPERTY(QColor pressed READ pressed NOTIFY changed)
    // The outline of a control that must show without its fill (a radio's ring).
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    // Text and marks of a control that is disabled.
    Q_PROPERTY(QColor disabledText READ disabledText NOTIFY changed)
    // Long text in the body of a page, a step softer than the window's text.
    Q_PROPERTY(QColor bodyText READ bodyText NOTIFY changed)
    // The window's text itself.
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    // An opaque ground a shade off the window: menus, popups and tooltips.
    Q_PROPERTY(QColor raised READ raised NOTIFY changed)
    // The window's colour, mostly opaque, under a label laid over a graph or a picture.
    Q_PROPERTY(QColor veil READ veil NOTIFY changed)
    // The window's colour, fully clear: where a fade into the window starts.
    Q_PROPERTY(QColor windowClear READ windowClear NOTIFY changed)
    // The accent's tints by role. A chosen row, chip or item.
    Q_PROPERTY(QColor selected READ selected NOTIFY changed)
    // A row or day marked as the rider's own or today's, though not chosen.
    Q_PROPERTY(QColor marked READ marked NOTIFY changed)
    // The accent as a border: a focused field or list, a chosen chip.
    Q_PROPERTY(QColor accentLine READ accentLine NOTIFY changed)
    // An accent-filled button under the pointer, and while pressed.
    Q_PROPERTY(QColor accentHover READ accentHover NOTIFY changed)
    Q_PROPERTY(QColor accentPressed READ accentPressed NOTIFY changed)
    // The amber wash under a note that warns.
    Q_PROPERTY(QColor caution READ caution CONSTANT)
    // A solid button (the palette's button colour) under the pointer.
    Q_PROPERTY(QColor buttonHover READ buttonHover NOTIFY changed)
    // A slider's knob (the palette's button colour) while it is pressed.
    Q_PROPERTY(QColor knobPressed READ knobPressed NOTIFY changed)
    // A dark edge that sets a light mark off any ground: a switch's knob, a
    // theme's swatch.
    Q_PROPERTY(QColor edge READ edge CONSTANT)
    // The gold wash under an award: a badge earned, a new personal best.
    Q_PROPERTY(QColor award READ award CONSTANT)
    // The gold edge round an award's wash.
    Q_PROPERTY(QColor awardLine READ awardLine CONSTANT)
    // A dark ground under white text that reads on light grounds and pictures too: a past challenge's status.
    Q_PROPERTY(QColor neutralFill READ neutralFill CONSTANT)
    // A ride's profile drawn in one quiet tone of the window, under labels in the text colour.
    Q_PROPERTY(QColor profileTone READ profileTone NOTIFY changed)
    // The chosen stretch of a ride's profile, as a band over it.
    Q_PROPERTY(QColor profileRange READ profileRange NOTIFY changed)
    // A bar of a chart in the text colour.
    Q_PROPERTY(QColor chartBar READ chartBar NOTIFY changed)
    // A bar of a chart that stands out from the others (a heavier week).
    Q_PROPERTY(QColor chartBarStrong READ chartBarStrong NOTIFY changed)
    // The accent as a fainter border: a chosen row of a list without the focus.
    Q_PROPERTY(QColor accentLineFaint READ accentLineFaint NOTIFY changed)
    // The dim layer over a page under a modal sheet.
    Q_PROPERTY(QColor modalScrim READ modalScrim NOTIFY changed)
    // A near-black blue veil over a picture, under the text laid on it.
    Q_PROPERTY(QColor pictureVeil READ pictureVeil CONSTANT)
    // The same veil, deeper, where the text on it is densest.
    Q_PROPERTY(QColor pictureVeilDeep READ pictureVeilDeep CONSTANT)
    // The same veil, fully clear: where it fades out.
    Q_PROPERTY(QColor pictureVeilClear READ pictureVeilClear CONSTANT)
    // The type scale: point sizes from the application's font (fontBody), the
    // smallest first. Pages read these instead of offsetting the font themselves.
    // Each step is a size the screens' designs give as such an offset; by role:
    // fine print and units fontNano to fontFootnote; a label, a caption or a
    // list's second line fontSmall and fontCaption; running text fontBody and
    // fontBodyLarge; a lead line or a section's heading fontCallout to
    // fontHeadlineLarge; a dialog's or a panel's title fontTitleSmall to
    // fontDisplaySmall; a page's title, a figure and the name a page shows
    // fontDisplay to fontHeroLarge; the big figures and names over a picture
    // fontPoster to fontBanner.
    Q_PROPERTY(qreal fontNano READ fontNano NOTIFY changed)
    Q_PROPERTY(qreal fontMicro READ fontMicro NOTIFY changed)
    Q_PROPERTY(qreal fontTiny READ fontTiny NOTIFY changed)
    Q_PROPERTY(qreal fontFootnote READ fontFootnote NOTIFY changed)
    Q_PROPERTY(qreal fontSmall READ fontSmall NOTIFY changed)
    Q_PROPERTY(qreal fontCaption READ fontCaption NOTIFY changed)
    Q_PROPERTY(qreal fontBody READ fontBody NOTIFY changed)
    Q_PROPERTY(qreal fontBodyLarge READ fontBodyLarge NOTIFY changed)
    Q_PROPERTY(qreal fontCallout READ fontCallout NOTIFY changed)
    Q_PROPERTY(qreal fontLead READ fontLead NOTIFY changed)
    Q_PROPERTY(qreal fontLeadLarge READ fontLeadLarge NOTIFY changed)
    Q_PROPERTY(qreal fontHeadline READ fontHeadline NOTIFY changed)
    Q_PROPERTY(qreal fontHeadlineLarge READ fontHeadlineLarge NOTIFY changed)
    Q_PROPERTY(qreal fontTitleSmall READ fontTitleSmall NOTIFY changed)
    Q_PROPERTY(qreal fontTitle READ fontTitle NOTIFY changed)
    Q_PROPERTY(qreal fontTitleLarge READ fontTitleLarge NOTIFY changed)
    Q_PROPERTY(qreal fontDisplaySmall READ fontDisplaySmall NOTIFY changed)
    Q_PROPERTY(qreal fontDisplay READ fontDisplay NOTIFY changed)
    Q_PROPERTY(qreal fontDisplayLarge READ fontDisplayLarge NOTIFY changed)
    Q_PROPERTY(qreal fontFigure READ fontFigure NOTIFY changed)
    Q_PROPERTY(qreal fontHero READ fontHero NOTIFY changed)
    Q_PROPERTY(qreal fontHeroLarge READ fontHeroLarge NOTIFY changed)
    Q_PROPERTY(qreal fontPoster READ fontPoster NOTIFY changed)
    Q_PROPERTY(qreal fontPosterLarge READ fontPosterLarge NOTIFY changed)
    Q_PROPERTY(qreal fontBanner READ fontBanner NOTIFY changed)
    // A dark rim that sets a small mark (a pin, an arrow) off a picture.
    Q_PROPERTY(QColor pictureRim READ pictureRim CONSTANT)
    // The line between the rows of a panel over a picture.
    Q_PROPERTY(QColor pictureSeparator READ pictureSeparator CONSTANT)

public:
    ThemeColors();

    QColor link() const;
    QColor linkVisited() const;
    QColor brightText() const;
    static QColor pictureScrim() { return QColor(0, 0, 0, 0xcc); }
    static QColor pictureText() { return QColor(0xee, 0xee, 0xee); }
    static QColor pictureEdge() { return QColor(0xff, 0xff, 0xff, 0x24); }
    static QColor pictureHighlight() { return QColor(0xff, 0xd2, 0x4d); }
    static QColor mapLabel() { return QColor(0x33, 0x33, 0x33); }
    static QColor mapLabelGround() { return QColor(0xff, 0xff, 0xff, 0xb0); }
    static QColor mapRoute() { return QColor::fromRgbF(0.9f, 0.12f, 0.12f, 0.8f); }
    static QColor unknownDifficulty() { return QColor(0x88, 0x88, 0x88); }
    static QColor googleBlue() { return QColor(0x42, 0x85, 0xf4); }
    static QColor googleBluePressed() { return QColor(0x1a, 0x5e, 0xd0); }
    static QColor stravaOrange() { return QColor(0xfc, 0x4c, 0x02); }
    static QColor trainingPeaksBlue() { return QColor(0x1f, 0x4e, 0x79); }
    QColor error() const;
    QColor information() const;
    QColor accentText() const;
    QColor mutedText() const;
    QColor faintText() const;
    static QColor success() { return QColor(0x2f, 0xb3, 0x44); }
    static QColor successFill() { return QColor(0x1f, 0x7a, 0x30); }
    QColor successText() const;
    QColor zebra() const { return tint(0.03); }
    QColor surface() const { return tint(0.045); }
    QColor hover() const { return tint(0.06); }
    QColor fill() const { return tint(0.08); }
    QColor divider() const { return tint(0.09); }
    QColor fillHover() const { return tint(0.12); }
    QColor track() const { return tint(0.14); }
    QColor pressed() const { return tint(0.16); }
    QColor outline() const { return tint(0.35); }
    QColor disabledText() const { return tint(0.4); }
    QColor bodyText() const { return tint(0.82); }
    QColor ink() const { return tint(1.0); }
    QColor raised() const;
    QColor veil() const;
    QColor windowClear() const;
    QColor selected() const { return accent(0.16); }
    QColor marked() const { return accent(0.1); }
    QColor accentLine() const { return accent(0.6); }
    QColor accentHover() const;
    QColor accentPressed() const;
    QColor knobPressed() const;
    QColor buttonHover() const;
    static QColor caution() { return QColor::fromRgbF(0.96f, 0.77f, 0.26f, 0.14f); }
    static QColor edge() { return QColor(0, 0, 0, 0x26); }
    static QColor award() { return QColor::fromRgbF(0.96f, 0.77f, 0.26f, 0.16f); }
    static QColor awardLine() { return QColor::fromRgbF(0.96f, 0.77f, 0.26f, 0.4f); }
    static QColor neutralFill() { return QColor::fromRgbF(0, 0, 0, 0.62f); }
    QColor profileTone() const;
    QColor profileRange() const;
    QColor chartBar() const { return tint(0.11); }
    QColor chartBarStrong() const { return tint(0.24); }
    QColor accentLineFaint() const { return accent(0.4); }
    QColor modalScrim() const;
    static QColor pictureVeil() { return QColor::fromRgbF(0.03f, 0.04f, 0.07f, 0.55f); }
    static QColor pictureVeilDeep() { return QColor::fromRgbF(0.03f, 0.04f, 0.07f, 0.86f); }
    static QColor pictureVeilClear() { return QColor::fromRgbF(0.03f, 0.04f, 0.07f, 0.0f); }
    static qreal fontNano() { return fontStep(-3); }
    static qreal fontMicro() { return fontStep(-2.5); }
    static qreal fontTiny() { return fontStep(-2); }
    static qreal fontFootnote() { return fontStep(-1.5); }
    static qreal fontSmall() { return fontStep(-1); }
    static qreal fontCaption() { return fontStep(-0.5); }
    static qreal fontBody() { return fontStep(0); }
    static qreal fontBodyLarge() { return fontStep(0.5); }
    static qreal fontCallout() { return fontStep(1); }
    static qreal fontLead() { return fontStep(2); }
    static qreal fontLeadLarge() { return fontStep(2.5); }
    static qreal fontHeadline() { return fontStep(3); }
    static qreal fontHeadlineLarge() { return fontStep(4); }
    static qreal fontTitleSmall() { return fontStep(5); }
    static qreal fontTitle() { return fontStep(6); }
    static qreal fontTitleLarge() { return fontStep(7); }
    static qreal fontDisplaySmall() { return fontStep(8); }
    static qreal fontDisplay() { return fontStep(9); }
    static qreal fontDisplayLarge() { return fontStep(10); }
    static qreal fontFigure() { return fontStep(11); }
    static qreal fontHero() { return fontStep(12); }
    static qreal fontHeroLarge() { return fontStep(14); }
    static qreal fontPoster() { return fontStep(18); }
    static qreal fontPosterLarge() { return fontStep(22); }
    static qreal fontBanner() { return fontStep(24); }
    static QColor pictureRim() { return QColor(0, 0, 0, 0x99); }
    static QColor pictureSeparator() { return QColor(0xff, 0xff, 0xff, 0x30); }
    // A colour the service or the model gives (a category's, a difficulty's,
    // a post's), as a fill under white text: the bright green becomes the
    // deeper one, a colour too light for white (yellow, orange) is deepened
    // in its own hue until white reads at 4.5:1, any other stays as given.
    Q_INVOKABLE QColor fillUnderText(const QColor& color) const;
    // The ink for text on a fill the service gives with its own text colour
    // (a level's badge, a ride's Rings): `preferred` where it reads at 4.5:1,
    // else black or white, whichever reads better.
    Q_INVOKABLE QColor inkOn(const QColor& fill, const QColor& preferred) const;
    // The same colour as text: moved towards black on a light theme or white
    // on a dark one until it reads (4.5:1) on the theme's grounds and the
    // cards and tints a shade off them.
    Q_INVOKABLE QColor readable(const QColor& color) const;
    // readable(), on a see-through chip of a tint under the text (a tag's, a
    // badge's, a day's ring): moved on until it reads (4.8:1) on `chip`, with
    // its own opacity, laid over the theme's grounds and the cards a shade
    // off them, and over `row` when the chip lies on a tinted row. The chip
    // lightens a dark ground and deepens a light one, so text that reads on
    // the page may not read on it.
    Q_INVOKABLE QColor readableOn(const QColor& color, const QColor& chip, const QColor& row = Qt::transparent) const;
    Q_INVOKABLE QString links(const QString& html, const QColor& color) const;
    // The colours that rich text sets inline (a status's green or red,
    // fixed in its words), each moved as readable() moves it, so that it
    // reads on the theme the text is shown in.
    Q_INVOKABLE QString readableSpans(const QString& html) const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's text at `alpha` over the page.
    static QColor tint(double alpha);
    // The palette's highlight at `alpha`.
    static QColor accent(double alpha);
    // The application font's point size moved by `points`.
    static qreal fontStep(qreal points);
};

// The theme's colours as the palette of a window, page or dialog, kept in
// step with a live theme switch. Qt Quick starts every window with its
// style's own light palette, not the application's (it takes the
// application's only after a switch), so the theme reaches controls through
// the roles set here. Set on the item at the top of a window (the shell, a
// dialog's own window, a page that a test or the screenshot catalogue shows
// on its own), the roles pass to the items below it, those that loaders and
// stack views make later included:
//   ThemePalette.roles: ThemePalette.Controls
// The colours are the application palette's active ones, in every colour
// group, so a window that loses the focus keeps them; the link colours are
// ThemeColors' readable ones. A popup hands its palette to the items inside it
// when they are made, not on a change: an item in a popup that must follow a
// switch reads the theme itself.
class ThemePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ThemePalette is set as an attached property: ThemePalette.roles")
    QML_ATTACHED(velomira::ridudegui::ThemePalette)
    Q_PROPERTY(Roles roles READ roles WRITE setRoles NOTIFY rolesChanged)

public:
    enum Role {
        // window, windowText, base, alternateBase, text, button, buttonText,
        // highlight, highlightedText and mid: what the controls draw with.
        Controls = 0x1,
        // light, midlight, dark and shadow.
        Shades = 0x2,
        Link = 0x4,
        LinkVisited = 0x8,
        BrightText = 0x10,
        AllRoles = Controls | Shades | Link | LinkVisited | BrightText,
    };
    Q_DECLARE_FLAGS(Roles, Role)
    Q_FLAG(Roles)

    explicit ThemePalette(QObject* target = nullptr);

    static ThemePalette* qmlAttachedProperties(QObject* target);

    Roles roles() const { return m_roles; }
    void setRoles(Roles roles);

signals:
    void rolesChanged();

private:
    void apply();

    Roles m_roles;
};

// The product website. link() builds its addresses with QUrl, so a path can
// never change the host the link points to.
class VelomiraWebsite : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    VelomiraWebsite() = default;

    QString url() const;
    Q_INVOKABLE QString link(const QString& path) const;
};

} // namespace velomira::ridudegui

Q_DECLARE_OPERATORS_FOR_FLAGS(velomira::ridudegui::ThemePalette::Roles)
