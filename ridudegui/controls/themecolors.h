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
    // A faint light edge round a mark laid over a picture.
    Q_PROPERTY(QColor pictureEdge READ pictureEdge CONSTANT)
    // The dark ground of a tag laid on a picture (a ride's 4K mark).
    Q_PROPERTY(QColor pictureTag READ pictureTag CONSTANT)
    // The attribution on map tiles, and a ride's route drawn on them.
    Q_PROPERTY(QColor mapLabel READ mapLabel CONSTANT)
    Q_PROPERTY(QColor mapLabelGround READ mapLabelGround CONSTANT)
    Q_PROPERTY(QColor mapRoute READ mapRoute CONSTANT)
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
    // Text and marks of a failure, readable (4.5:1) on the theme's grounds and
    // the cards and tiles a shade off them.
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
    // The deeper green under white text, under the pointer and pressed.
    Q_PROPERTY(QColor successFillHover READ successFillHover CONSTANT)
    Q_PROPERTY(QColor successFillPressed READ successFillPressed CONSTANT)
    // The amber of a warning and the red of a failure as a mark's text,
    // readable (4.5:1) on their own washes (warningWash, errorWash) over the
    // theme's grounds.
    Q_PROPERTY(QColor warningText READ warningText NOTIFY changed)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY changed)
    // The gold of an award, one for every screen: a tag on a picture, and the
    // hue of a personal best's and a badge's washes.
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    // The same gold as text (a badge earned, a rating's stars): deepened on a
    // light theme until it reads.
    Q_PROPERTY(QColor goldText READ goldText NOTIFY changed)

    // The theme's quiet colours: the window's text (or the accent) laid
    // thinly over a page, each written with its strength (its alpha), as the
    // type steps with their offsets. The screens' designs share five names:
    // surface (a card or panel), surface2 (a control at rest), surface3 (the
    // same hovered or pressed), hairline (a line) and accentSoft (a chosen
    // state), with mutedText and faintText above. Where a design gives a
    // strength none of these carries, the colour has a role of its own,
    // named by the kind of thing it colours and its state; by its screen only
    // where the design gives that screen its own value. The README's table
    // lists them with their states. Pages and controls read these instead of
    // mixing their own.

    // The shared names.
    // A card's, panel's or form's ground, a tile, a picture's placeholder on a
    // page; a menu chip and a search field at rest; a quiet button disabled;
    // a ghost button and a workout's row under the pointer.
    Q_PROPERTY(QColor surface READ surface NOTIFY changed) // 0.045
    // A control at rest: a quiet button, a filter form's field, chip or
    // button, a dropdown's box, a queue's row, a pill, a thumbnail or a
    // graph's card, a disabled accent button; a menu's row, a day, a page
    // number, a course or a flat button under the pointer; a menu chip
    // under the pointer.
    Q_PROPERTY(QColor surface2 READ surface2 NOTIFY changed) // 0.08
    // The same hovered or pressed: a quiet button, a queue's row; the chosen
    // half of a two-way switch (List | Map); the disc of a queue's number;
    // a download bar's track and the set-up's steps ahead; the border of a
    // profile's tip.
    Q_PROPERTY(QColor surface3 READ surface3 NOTIFY changed) // 0.13
    // The line between rows, under headings and down a pane list; the thin
    // border of a card, sheet or popover.
    Q_PROPERTY(QColor hairline READ hairline NOTIFY changed) // 0.09
    // A chosen row, chip or item (accent); the disc of a notice's mark.
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed) // accent 0.16

    // Rows and entries.
    // Every other row of a table.
    Q_PROPERTY(QColor rowStripe READ rowStripe NOTIFY changed) // 0.03
    // An entry of a list or the rail, or a segment, under the pointer; a
    // quiet action of the end of a ride under the pointer.
    Q_PROPERTY(QColor rowHover READ rowHover NOTIFY changed) // 0.06
    // A dropdown list's row under the pointer or the keys.
    Q_PROPERTY(QColor dropdownRowHover READ dropdownRowHover NOTIFY changed) // 0.07
    // A queue's row in a run of rides, at rest and under the pointer: the
    // blue of a run, and the green of the runs between (fixed hues).
    Q_PROPERTY(QColor runRow READ runRow CONSTANT) // blue 0.12
    Q_PROPERTY(QColor runRowHover READ runRowHover CONSTANT) // blue 0.18
    Q_PROPERTY(QColor runRowAlt READ runRowAlt CONSTANT) // green 0.12
    Q_PROPERTY(QColor runRowAltHover READ runRowAltHover CONSTANT) // green 0.18

    // Cards, tiles and panels.
    // The grey behind a picture while it loads or where it leaves room, on any theme.
    Q_PROPERTY(QColor picturePlaceholder READ picturePlaceholder CONSTANT) // grey 0.15
    // A card of the summary at the end of a ride: that screen's own card,
    // a shade fainter on a light theme.
    Q_PROPERTY(QColor summaryCard READ summaryCard NOTIFY changed) // 0.035 light, 0.04 dark
    // A tile or list box inside a dialog or pane.
    Q_PROPERTY(QColor tile READ tile NOTIFY changed) // 0.05
    // A live reading's tile.
    Q_PROPERTY(QColor readoutTile READ readoutTile NOTIFY changed) // 0.06
    // A card under the pointer (a training plan's).
    Q_PROPERTY(QColor cardHover READ cardHover NOTIFY changed) // 0.07
    // A ride's card in the catalogue under the pointer: that card's own hover.
    Q_PROPERTY(QColor rideCardHover READ rideCardHover NOTIFY changed) // 0.065
    // A challenge's card (the base colour) under the pointer: opaque.
    Q_PROPERTY(QColor challengeCardHover READ challengeCardHover NOTIFY changed) // base + text 0.05
    // The opaque panel of a menu or dropdown list; of a popover; of a
    // tooltip or a number box's note: the window a shade off itself.
    Q_PROPERTY(QColor menuPanel READ menuPanel NOTIFY changed) // window + text 0.06
    Q_PROPERTY(QColor popoverPanel READ popoverPanel NOTIFY changed) // window + text 0.07
    Q_PROPERTY(QColor tipPanel READ tipPanel NOTIFY changed) // window + text 0.08

    // Buttons, chips and inputs beyond surface2 and surface3.
    // A soft button pressed (surface2 at rest, surface3 hovered).
    Q_PROPERTY(QColor buttonPressed READ buttonPressed NOTIFY changed) // 0.18
    // A settings button's tile while it is disabled, accent or not.
    Q_PROPERTY(QColor buttonDisabled READ buttonDisabled NOTIFY changed) // 0.04
    // A filter form's field, chip or button under the pointer or pressed
    // (surface2 at rest): the filter forms' own surface3.
    Q_PROPERTY(QColor filterChipHover READ filterChipHover NOTIFY changed) // 0.12
    // A text or number field at rest, under the pointer and with the focus.
    Q_PROPERTY(QColor field READ field NOTIFY changed) // 0.07
    Q_PROPERTY(QColor fieldHover READ fieldHover NOTIFY changed) // 0.09
    Q_PROPERTY(QColor fieldFocus READ fieldFocus NOTIFY changed) // 0.10
    // A settings pane's text area or key field.
    Q_PROPERTY(QColor textArea READ textArea NOTIFY changed) // 0.06
    // A dropdown's box under the pointer, and pressed or open (surface2 at rest).
    Q_PROPERTY(QColor dropdownHover READ dropdownHover NOTIFY changed) // 0.11
    Q_PROPERTY(QColor dropdownOpen READ dropdownOpen NOTIFY changed) // 0.14
    // A radio button's or check box's indicator, and its ring when unchecked.
    Q_PROPERTY(QColor indicator READ indicator NOTIFY changed) // 0.07
    Q_PROPERTY(QColor indicatorRing READ indicatorRing NOTIFY changed) // 0.35
    // A switch's track while off, at rest and under the pointer; its track
    // while on and pressed; the edge of its white knob.
    Q_PROPERTY(QColor switchTrack READ switchTrack NOTIFY changed) // 0.22
    Q_PROPERTY(QColor switchTrackHover READ switchTrackHover NOTIFY changed) // 0.30
    Q_PROPERTY(QColor switchTrackOnPressed READ switchTrackOnPressed NOTIFY changed) // accent, darker 110
    Q_PROPERTY(QColor switchKnobEdge READ switchKnobEdge CONSTANT) // black 0.08
    // The track under a segmented choice's segments, a shade fainter on a dark theme.
    Q_PROPERTY(QColor segmentTrack READ segmentTrack NOTIFY changed) // 0.08 light, 0.06 dark
    // The groove of a range slider.
    Q_PROPERTY(QColor rangeGroove READ rangeGroove NOTIFY changed) // 0.16
    // A slider's knob (the palette's button colour) while it is pressed.
    Q_PROPERTY(QColor knobPressed READ knobPressed NOTIFY changed) // button, darker 115
    // A small glyph button (a queue row's, a number box's step) under the
    // pointer and pressed; its glyph, disabled, and a step at its bound.
    Q_PROPERTY(QColor glyphButtonHover READ glyphButtonHover NOTIFY changed) // 0.10
    Q_PROPERTY(QColor glyphButtonPressed READ glyphButtonPressed NOTIFY changed) // 0.16
    Q_PROPERTY(QColor glyph READ glyph NOTIFY changed) // 0.75
    Q_PROPERTY(QColor glyphDisabled READ glyphDisabled NOTIFY changed) // 0.22
    Q_PROPERTY(QColor stepGlyphAtBound READ stepGlyphAtBound NOTIFY changed) // 0.25

    // Lines, tracks, rings and marks.
    // The border and separators of a menu, dropdown list or popover, and
    // the lines of the challenge view and of the end of a ride (their
    // screens' hairline, a shade stronger); the challenge view's row, tab
    // or page button under the pointer, which its design fills with that
    // hairline.
    Q_PROPERTY(QColor rule READ rule NOTIFY changed) // 0.10
    // The border of a tooltip or a number box's note.
    Q_PROPERTY(QColor tipBorder READ tipBorder NOTIFY changed) // 0.14
    // A dropdown's chevron.
    Q_PROPERTY(QColor dropdownChevron READ dropdownChevron NOTIFY changed) // 0.55
    // The Challenges screen's own colours. A challenge's ride done: its row,
    // at rest and under the pointer (a pale green on a light theme, a green
    // wash on a dark one), and the green disc of its number.
    Q_PROPERTY(QColor challengeRideDone READ challengeRideDone NOTIFY changed) // #d1e7dd / green 0.22
    Q_PROPERTY(QColor challengeRideDoneHover READ challengeRideDoneHover NOTIFY changed) // #c0dfcf / green 0.32
    Q_PROPERTY(QColor challengeOrderDiscDone READ challengeOrderDiscDone CONSTANT) // green 0.22
    // The ring round the number of a challenge's ride not yet done.
    Q_PROPERTY(QColor challengeOrderRing READ challengeOrderRing NOTIFY changed) // 0.18
    // The challenge view's link blue (a ride's name, its Ride it button) and
    // that button's fill under the pointer and pressed.
    Q_PROPERTY(QColor challengeLink READ challengeLink NOTIFY changed) // #206bc4 / #6aa8f0
    Q_PROPERTY(QColor challengeLinkHover READ challengeLinkHover NOTIFY changed) // link 0.12
    Q_PROPERTY(QColor challengeLinkPressed READ challengeLinkPressed NOTIFY changed) // link 0.25
    // The dark edge of a theme's swatch, which sets a swatch like the menu apart.
    Q_PROPERTY(QColor swatchEdge READ swatchEdge CONSTANT) // black 0.25
    // A progress strip's track.
    Q_PROPERTY(QColor progressTrack READ progressTrack NOTIFY changed) // 0.12
    // A dialog's progress bar's track.
    Q_PROPERTY(QColor barTrack READ barTrack NOTIFY changed) // 0.10
    // A zone bar's track at the end of a ride.
    Q_PROPERTY(QColor zoneTrack READ zoneTrack NOTIFY changed) // 0.07
    // A mark in the text's colour: a course's start and end over its
    // profile, the information sign after a label; the sign after a
    // setting's name, a shade softer.
    Q_PROPERTY(QColor mark READ mark NOTIFY changed) // 0.7
    Q_PROPERTY(QColor infoMark READ infoMark NOTIFY changed) // 0.6
    // A busy indicator's ring.
    Q_PROPERTY(QColor busyRing READ busyRing NOTIFY changed) // 0.14
    // A training day's ring with nothing planned or ridden.
    Q_PROPERTY(QColor dayRing READ dayRing NOTIFY changed) // 0.2
    // The disc of a rider who is not signed in.
    Q_PROPERTY(QColor avatarDisc READ avatarDisc NOTIFY changed) // 0.25
    // A week's bar of training load, and a heavier week's.
    Q_PROPERTY(QColor loadBar READ loadBar NOTIFY changed) // 0.11
    Q_PROPERTY(QColor loadBarHeavy READ loadBarHeavy NOTIFY changed) // 0.24
    // The dashed line of the rider's FTP across a workout's graph.
    Q_PROPERTY(QColor ftpLine READ ftpLine NOTIFY changed) // 0.55

    // Texts.
    // Long text in the body of a page, a step softer than the window's text.
    Q_PROPERTY(QColor bodyText READ bodyText NOTIFY changed) // 0.82
    // A setting's value shown beside its name (the account's).
    Q_PROPERTY(QColor valueText READ valueText NOTIFY changed) // 0.85
    // The label of a disabled button; of a disabled soft button (the
    // designs' faint text as a tint, where faintText is toned to read); of
    // a disabled tab, fainter still.
    Q_PROPERTY(QColor disabledLabel READ disabledLabel NOTIFY changed) // 0.4
    Q_PROPERTY(QColor quietDisabledLabel READ quietDisabledLabel NOTIFY changed) // 0.45
    Q_PROPERTY(QColor tabDisabledLabel READ tabDisabledLabel NOTIFY changed) // 0.28
    // The window's text itself.
    Q_PROPERTY(QColor ink READ ink NOTIFY changed) // 1.0

    // The accent's tints by kind, beside accentSoft.
    // The chosen entry of the rail, of the settings panes' list and of a
    // pane's folder list.
    Q_PROPERTY(QColor navSelected READ navSelected NOTIFY changed) // accent 0.18
    // The workouts pane's accentSoft: its chosen row and the chips that
    // narrow its list.
    Q_PROPERTY(QColor workoutsAccentSoft READ workoutsAccentSoft NOTIFY changed) // accent 0.14
    // A ride's chosen card in the catalogue: that card's own, fainter on a light theme.
    Q_PROPERTY(QColor rideCardSelected READ rideCardSelected NOTIFY changed) // accent 0.12 light, 0.16 dark
    // A note in the accent (a stale sensor, a trainer to use, a sign-in's
    // progress) and today's row in a schedule.
    Q_PROPERTY(QColor accentNote READ accentNote NOTIFY changed) // accent 0.12
    // The rider's own row in a table of rides; on a challenge's leaderboard.
    Q_PROPERTY(QColor ownRow READ ownRow NOTIFY changed) // accent 0.10
    Q_PROPERTY(QColor leaderboardOwnRow READ leaderboardOwnRow NOTIFY changed) // accent 0.22
    // The accent as a border: a focused field's or switch's, a mode's tile
    // and a note that asks a choice; the ring round a focused list or grid
    // and a narrowing chip's; a chosen category chip's; a chosen option's
    // card; a chosen row's, with the focus in its list and without.
    Q_PROPERTY(QColor accentBorder READ accentBorder NOTIFY changed) // accent 0.6
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed) // accent 0.5
    Q_PROPERTY(QColor categoryChipBorder READ categoryChipBorder NOTIFY changed) // accent 0.55
    Q_PROPERTY(QColor optionBorder READ optionBorder NOTIFY changed) // accent 0.7
    Q_PROPERTY(QColor selectedRowBorder READ selectedRowBorder NOTIFY changed) // accent 0.75
    Q_PROPERTY(QColor selectedRowBorderIdle READ selectedRowBorderIdle NOTIFY changed) // accent 0.4
    // An accent-filled button under the pointer, and while pressed.
    Q_PROPERTY(QColor accentHover READ accentHover NOTIFY changed) // accent, lighter 108
    Q_PROPERTY(QColor accentPressed READ accentPressed NOTIFY changed) // accent, darker 115
    // A solid button (the palette's button colour) under the pointer.
    Q_PROPERTY(QColor buttonHover READ buttonHover NOTIFY changed) // button, lighter 115

    // Washes under a note or a mark, each with the text that reads on it
    // (4.5:1 over the theme's window): a notice's in the accent (accentSoft)
    // or the information colour, a warning's, a failure's, a success's.
    Q_PROPERTY(QColor informationWash READ informationWash NOTIFY changed)
    Q_PROPERTY(QColor warningWash READ warningWash CONSTANT)
    Q_PROPERTY(QColor errorWash READ errorWash CONSTANT)
    // The sign-in's note once the service answered: its wash and its
    // border, green on success and red on a failure.
    Q_PROPERTY(QColor successNote READ successNote NOTIFY changed)
    Q_PROPERTY(QColor successNoteBorder READ successNoteBorder NOTIFY changed)
    Q_PROPERTY(QColor errorNote READ errorNote NOTIFY changed)
    Q_PROPERTY(QColor errorNoteBorder READ errorNoteBorder NOTIFY changed)
    // The amber wash under a diagnostic's warning note, and under a notice
    // of work still pending (rides not yet uploaded).
    Q_PROPERTY(QColor warningNote READ warningNote CONSTANT)
    Q_PROPERTY(QColor pendingNote READ pendingNote CONSTANT)
    // The gold wash under a personal best, and its edge; under a badge
    // earned, a little stronger on a light theme.
    Q_PROPERTY(QColor awardWash READ awardWash CONSTANT)
    Q_PROPERTY(QColor awardLine READ awardLine CONSTANT)
    Q_PROPERTY(QColor badgeWash READ badgeWash NOTIFY changed)

    // Grounds of the window's own colour and fixed darks.
    // The window's colour, mostly opaque, under a label laid over a graph
    // and over the ticks on a bar; a little more so under a tag or a note
    // laid over a ride's profile or a map.
    Q_PROPERTY(QColor veil READ veil NOTIFY changed)
    Q_PROPERTY(QColor labelVeil READ labelVeil NOTIFY changed)
    // The window's colour, fully clear: where a fade into the window starts.
    Q_PROPERTY(QColor windowClear READ windowClear NOTIFY changed)
    // A dark ground under white text that reads on light grounds and pictures too: a past challenge's status.
    Q_PROPERTY(QColor neutralFill READ neutralFill CONSTANT)
    // The chosen stretch of a ride's profile, as a band over it.
    Q_PROPERTY(QColor profileRange READ profileRange NOTIFY changed)
    // The dim layer over a page under a modal sheet.
    Q_PROPERTY(QColor modalScrim READ modalScrim NOTIFY changed)
    // A near-black blue veil over a picture, under the text laid on it.
    Q_PROPERTY(QColor pictureVeil READ pictureVeil CONSTANT)
    // The same veil, deeper, where the text on it is densest.
    Q_PROPERTY(QColor pictureVeilDeep READ pictureVeilDeep CONSTANT)
    // The same veil, fully clear: where it fades out.
    Q_PROPERTY(QColor pictureVeilClear READ pictureVeilClear CONSTANT)
    // A dark rim that sets a small mark (a pin, an arrow) off a picture.
    Q_PROPERTY(QColor pictureRim READ pictureRim CONSTANT)
    // The line between the rows of a panel over a picture.
    Q_PROPERTY(QColor pictureSeparator READ pictureSeparator CONSTANT)

    // The type scale: point sizes from the application's font (fontBody),
    // the smallest first, each named with the offset a screen's design
    // gives it. Pages read these instead of offsetting the font themselves.
    // By role: fine print and units fontNano to fontFootnote; a label, a
    // caption or a list's second line fontSmall and fontCaption; running
    // text fontBody and fontBodyLarge; a lead line or a section's heading
    // fontCallout to fontHeadlineLarge (a tab's word and a settings card's
    // title fontCalloutLarge); a dialog's or a panel's title
    // fontTitleSmall to fontDisplaySmall; a page's title, a figure and the
    // name a page shows fontDisplay to fontHeroLarge; the big figures and
    // names over a picture fontPoster to fontBanner.
    Q_PROPERTY(qreal fontNano READ fontNano NOTIFY changed) // -3 pt
    Q_PROPERTY(qreal fontMicro READ fontMicro NOTIFY changed) // -2.5 pt
    Q_PROPERTY(qreal fontTiny READ fontTiny NOTIFY changed) // -2 pt
    Q_PROPERTY(qreal fontFootnote READ fontFootnote NOTIFY changed) // -1.5 pt
    Q_PROPERTY(qreal fontSmall READ fontSmall NOTIFY changed) // -1 pt
    Q_PROPERTY(qreal fontCaption READ fontCaption NOTIFY changed) // -0.5 pt
    Q_PROPERTY(qreal fontBody READ fontBody NOTIFY changed) // +0 pt
    Q_PROPERTY(qreal fontBodyLarge READ fontBodyLarge NOTIFY changed) // +0.5 pt
    Q_PROPERTY(qreal fontCallout READ fontCallout NOTIFY changed) // +1 pt
    Q_PROPERTY(qreal fontCalloutLarge READ fontCalloutLarge NOTIFY changed) // +1.5 pt
    Q_PROPERTY(qreal fontLead READ fontLead NOTIFY changed) // +2 pt
    Q_PROPERTY(qreal fontLeadLarge READ fontLeadLarge NOTIFY changed) // +2.5 pt
    Q_PROPERTY(qreal fontHeadline READ fontHeadline NOTIFY changed) // +3 pt
    Q_PROPERTY(qreal fontHeadlineLarge READ fontHeadlineLarge NOTIFY changed) // +4 pt
    Q_PROPERTY(qreal fontTitleSmall READ fontTitleSmall NOTIFY changed) // +5 pt
    Q_PROPERTY(qreal fontTitle READ fontTitle NOTIFY changed) // +6 pt
    Q_PROPERTY(qreal fontTitleLarge READ fontTitleLarge NOTIFY changed) // +7 pt
    Q_PROPERTY(qreal fontDisplaySmall READ fontDisplaySmall NOTIFY changed) // +8 pt
    Q_PROPERTY(qreal fontDisplay READ fontDisplay NOTIFY changed) // +9 pt
    Q_PROPERTY(qreal fontDisplayLarge READ fontDisplayLarge NOTIFY changed) // +10 pt
    Q_PROPERTY(qreal fontFigure READ fontFigure NOTIFY changed) // +11 pt
    Q_PROPERTY(qreal fontHero READ fontHero NOTIFY changed) // +12 pt
    Q_PROPERTY(qreal fontHeroLarge READ fontHeroLarge NOTIFY changed) // +14 pt
    Q_PROPERTY(qreal fontPoster READ fontPoster NOTIFY changed) // +18 pt
    Q_PROPERTY(qreal fontPosterLarge READ fontPosterLarge NOTIFY changed) // +22 pt
    Q_PROPERTY(qreal fontBanner READ fontBanner NOTIFY changed) // +24 pt

public:
    ThemeColors();

    QColor link() const;
    QColor linkVisited() const;
    QColor brightText() const;
    static QColor pictureEdge() { return QColor(0xff, 0xff, 0xff, 0x24); }
    static QColor pictureTag() { return QColor::fromRgbF(0.03f, 0.04f, 0.06f, 0.62f); }
    static QColor mapLabel() { return QColor(0x33, 0x33, 0x33); }
    static QColor mapLabelGround() { return QColor(0xff, 0xff, 0xff, 0xb0); }
    static QColor mapRoute() { return QColor::fromRgbF(0.9f, 0.12f, 0.12f, 0.8f); }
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
    static QColor successFillHover() { return successFill().darker(110); }
    static QColor successFillPressed() { return successFill().darker(125); }
    QColor successText() const;
    // The amber of a warning's mark and the red of a failure's, as the
    // message box draws them, before they are made to read as text.
    static QColor warningAmber() { return QColor(0xe0, 0xa3, 0x3b); }
    static QColor errorRed() { return QColor(0xd6, 0x45, 0x41); }
    QColor warningText() const;
    QColor errorText() const;
    static QColor gold() { return QColor(0xf5, 0xc5, 0x42); }
    QColor goldText() const;

    QColor surface() const { return tint(0.045); }
    QColor surface2() const { return tint(0.08); }
    QColor surface3() const { return tint(0.13); }
    QColor accentSoft() const { return accent(0.16); }
    QColor rowStripe() const { return tint(0.03); }
    QColor rowHover() const { return tint(0.06); }
    QColor dropdownRowHover() const { return tint(0.07); }
    static QColor runRow() { return QColor::fromRgbF(0.20f, 0.55f, 0.90f, 0.12f); }
    static QColor runRowHover() { return QColor::fromRgbF(0.20f, 0.55f, 0.90f, 0.18f); }
    static QColor runRowAlt() { return QColor::fromRgbF(0.20f, 0.72f, 0.35f, 0.12f); }
    static QColor runRowAltHover() { return QColor::fromRgbF(0.20f, 0.72f, 0.35f, 0.18f); }
    static QColor picturePlaceholder() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.15f); }
    QColor summaryCard() const { return tint(darkTheme() ? 0.04 : 0.035); }
    QColor tile() const { return tint(0.05); }
    QColor readoutTile() const { return tint(0.06); }
    QColor rideCardHover() const { return tint(0.065); }
    QColor cardHover() const { return tint(0.07); }
    QColor challengeCardHover() const;
    QColor menuPanel() const { return overWindow(0.06); }
    QColor popoverPanel() const { return overWindow(0.07); }
    QColor tipPanel() const { return overWindow(0.08); }
    QColor buttonPressed() const { return tint(0.18); }
    QColor buttonDisabled() const { return tint(0.04); }
    QColor filterChipHover() const { return tint(0.12); }
    QColor field() const { return tint(0.07); }
    QColor fieldHover() const { return tint(0.09); }
    QColor fieldFocus() const { return tint(0.10); }
    QColor textArea() const { return tint(0.06); }
    QColor dropdownHover() const { return tint(0.11); }
    QColor dropdownOpen() const { return tint(0.14); }
    QColor indicator() const { return tint(0.07); }
    QColor indicatorRing() const { return tint(0.35); }
    QColor switchTrack() const { return tint(0.22); }
    QColor switchTrackHover() const { return tint(0.30); }
    QColor switchTrackOnPressed() const;
    static QColor switchKnobEdge() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.08f); }
    QColor segmentTrack() const { return tint(darkTheme() ? 0.06 : 0.08); }
    QColor rangeGroove() const { return tint(0.16); }
    QColor knobPressed() const;
    QColor glyphButtonHover() const { return tint(0.10); }
    QColor glyphButtonPressed() const { return tint(0.16); }
    QColor glyph() const { return tint(0.75); }
    QColor glyphDisabled() const { return tint(0.22); }
    QColor stepGlyphAtBound() const { return tint(0.25); }
    QColor hairline() const { return tint(0.09); }
    QColor rule() const { return tint(0.10); }
    QColor challengeRideDone() const { return darkTheme() ? washOf(success(), 0.22) : QColor(0xd1, 0xe7, 0xdd); }
    QColor challengeRideDoneHover() const { return darkTheme() ? washOf(success(), 0.32) : QColor(0xc0, 0xdf, 0xcf); }
    static QColor challengeOrderDiscDone() { return washOf(success(), 0.22); }
    QColor challengeOrderRing() const { return tint(0.18); }
    QColor challengeLink() const { return darkTheme() ? QColor(0x6a, 0xa8, 0xf0) : QColor(0x20, 0x6b, 0xc4); }
    QColor challengeLinkHover() const { return washOf(challengeLink(), 0.12); }
    QColor challengeLinkPressed() const { return washOf(challengeLink(), 0.25); }
    QColor dropdownChevron() const { return tint(0.55); }
    QColor tipBorder() const { return tint(0.14); }
    static QColor swatchEdge() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.25f); }
    QColor progressTrack() const { return tint(0.12); }
    QColor barTrack() const { return tint(0.10); }
    QColor zoneTrack() const { return tint(0.07); }
    QColor mark() const { return tint(0.7); }
    QColor infoMark() const { return tint(0.6); }
    QColor busyRing() const { return tint(0.14); }
    QColor dayRing() const { return tint(0.2); }
    QColor avatarDisc() const { return tint(0.25); }
    QColor loadBar() const { return tint(0.11); }
    QColor loadBarHeavy() const { return tint(0.24); }
    QColor ftpLine() const { return tint(0.55); }
    QColor bodyText() const { return tint(0.82); }
    QColor valueText() const { return tint(0.85); }
    QColor disabledLabel() const { return tint(0.4); }
    QColor quietDisabledLabel() const { return tint(0.45); }
    QColor tabDisabledLabel() const { return tint(0.28); }
    QColor ink() const { return tint(1.0); }
    QColor navSelected() const { return accent(0.18); }
    QColor workoutsAccentSoft() const { return accent(0.14); }
    QColor rideCardSelected() const { return accent(darkTheme() ? 0.16 : 0.12); }
    QColor accentNote() const { return accent(0.12); }
    QColor ownRow() const { return accent(0.10); }
    QColor leaderboardOwnRow() const { return accent(0.22); }
    QColor accentBorder() const { return accent(0.6); }
    QColor focusRing() const { return accent(0.5); }
    QColor categoryChipBorder() const { return accent(0.55); }
    QColor optionBorder() const { return accent(0.7); }
    QColor selectedRowBorder() const { return accent(0.75); }
    QColor selectedRowBorderIdle() const { return accent(0.4); }
    QColor accentHover() const;
    QColor accentPressed() const;
    QColor buttonHover() const;
    QColor informationWash() const;
    static QColor warningWash() { return washOf(warningAmber(), 0.16); }
    static QColor errorWash() { return washOf(errorRed(), 0.16); }
    QColor successNote() const { return washOf(successText(), 0.12); }
    QColor successNoteBorder() const { return washOf(successText(), 0.5); }
    QColor errorNote() const { return washOf(error(), 0.12); }
    QColor errorNoteBorder() const { return washOf(error(), 0.5); }
    static QColor warningNote() { return QColor::fromRgbF(0.96f, 0.70f, 0.0f, 0.14f); }
    static QColor pendingNote() { return QColor::fromRgbF(1.0f, 0.70f, 0.18f, 0.14f); }
    static QColor awardWash() { return washOf(gold(), 0.10); }
    static QColor awardLine() { return washOf(gold(), 0.40); }
    QColor badgeWash() const { return washOf(gold(), darkTheme() ? 0.16 : 0.2); }
    QColor veil() const;
    QColor labelVeil() const;
    QColor windowClear() const;
    static QColor neutralFill() { return QColor::fromRgbF(0, 0, 0, 0.62f); }
    QColor profileRange() const;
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
    static qreal fontCalloutLarge() { return fontStep(1.5); }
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
    // The window's colour with its text laid over it at `alpha`: opaque.
    static QColor overWindow(double alpha);
    // `color` at `alpha`.
    static QColor washOf(const QColor& color, double alpha);
    static bool darkTheme();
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
