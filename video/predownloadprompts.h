#pragma once

#include <QString>

#include <functional>

namespace velomira::video {

// The questions the pre-downloads put to the rider. The window layer answers
// them with its message boxes; every text is rich text whose outside parts
// (ride names) are already escaped. Each question is answered once, later or
// at once, through its callback; an unanswered question changes nothing.
class PreDownloadPrompts
{
public:
    using Answer = std::function<void(bool yes)>;

    virtual ~PreDownloadPrompts() = default;

    // After start-up: continue the unfinished downloads named in the text?
    virtual void askToContinueUnfinishedDownloads(const QString& richText, Answer answer) = 0;
    // The rider quits while downloads run: quit anyway (they are stopped)?
    virtual void askToQuitDuringDownloads(const QString& richText, Answer answer) = 0;
    // A new download is refused while the ones named in the text run.
    virtual void tellDownloadsBusy(const QString& richText) = 0;
};

} // namespace velomira::video
