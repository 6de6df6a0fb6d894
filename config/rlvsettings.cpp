/*
 * Keeps a rider's own courses per ride in QSettings and picks the video file that the quality
 * settings allow. A course is two keys in the group of its ride: the escaped course name holds the
 * start, the same key plus "_end" holds the end. Reading merges this group with the unescaped one
 * of earlier versions, writing uses the escaped form alone, and removal clears both. Adding and
 * removing also update the ride object passed in, so store and object change together.
 */
#include "config/rlvsettings.h"

#include "config/settingskeys.h"
#include "config/velomirasettings.h"
#include "util/logging.h"

#include <algorithm>
#include <cmath>

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::config {

using velomira::config::escapeKeyComponent;
using velomira::config::unescapeKeyComponent;
using velomira::model::Course;

namespace {

// Marks the end-distance key of a course. It is part of the stored format: with another value,
// saved ends would be read as courses of their own.
const QString kEndSuffix = QStringLiteral("_end");

QString groupName(const QString& rideName)
{
    return QStringLiteral("%1.custom_courses").arg(rideName);
}

// The group of a ride; names with "/", "\" or "%" were stored unescaped by
// earlier versions, and that group is still read when it exists.
QString rideGroup(const RealLifeVideo& rlv)
{
    return groupName(escapeKeyComponent(rlv.name()));
}

// Empty when escaping leaves the ride name unchanged, because both groups are then the same one;
// callers take empty as nothing more to look at.
QString unescapedRideGroup(const RealLifeVideo& rlv)
{
    const QString old = groupName(rlv.name());
    return old == rideGroup(rlv) ? QString() : old;
}

// Stored as floating-point numbers; read back as whole metres.
int wholeMetres(const QVariant& value)
{
    // A value that is not a number converts to 0. The fraction is cut, not rounded: 1234.9 gives
    // 1234.
    const double metres = value.toDouble();
    return std::isfinite(metres) ? int(std::trunc(metres)) : 0;
}

// Appends the courses of one group to the list and skips names already in it, so the group read
// first wins. The flag tells whether the keys of this group need unescaping.
void readCourses(const QString& group, const RealLifeVideo& rlv, bool escaped, std::vector<Course>& courses)
{
    // A local object, since the const caller cannot move the group of m_settings. QSettings
    // objects for the same store in one process see each other's changes at once.
    QSettings settings;
    settings.beginGroup(group);
    for (const QString& key : settings.childKeys()) {
        if (key.endsWith(kEndSuffix))
            continue;
        const QString name = escaped ? unescapeKeyComponent(key) : key;
        const bool known = std::any_of(courses.begin(), courses.end(),
                                       [&name](const Course& course) { return course.name() == name; });
        if (known)
            continue;
        const int start = wholeMetres(settings.value(key));
        const QString endKey = key + kEndSuffix;
        // Without a stored end the course runs to the end of the ride.
        const int end = settings.contains(endKey) ? wholeMetres(settings.value(endKey)) : int(rlv.totalDistance());
        courses.push_back(Course::createCustomLocalCourse(name, start, end));
    }
    settings.endGroup();
}

} // namespace

// Keeps a reference, so the settings object must outlive this one.
RlvSettings::RlvSettings(const VelomiraSettings& settings)
    : m_owner(settings)
{
}

QString RlvSettings::courseKey(const QString& courseName)
{
    QString key = escapeKeyComponent(courseName);
    // Only the underscore of the suffix is replaced: "hill_end" becomes "hill%5Fend". Left alone,
    // the key would be skipped on reading as the end of a course "hill".
    if (key.endsWith(kEndSuffix))
        key.replace(key.size() - kEndSuffix.size(), 1, QStringLiteral("%5F"));
    return key;
}

std::vector<Course> RlvSettings::customCoursesForRlv(const RealLifeVideo& rlv) const
{
    std::vector<Course> courses;
    // The escaped group comes first, so its distances win when both groups hold a course of the
    // same name.
    readCourses(rideGroup(rlv), rlv, true, courses);
    const QString old = unescapedRideGroup(rlv);
    if (!old.isEmpty())
        readCourses(old, rlv, false, courses);
    return courses;
}

void RlvSettings::addCustomCourse(RealLifeVideo& rlv, const Course& course)
{
    const QString key = courseKey(course.name());
    m_settings.beginGroup(rideGroup(rlv));
    // A course of the same name is overwritten, since both keys are set again.
    m_settings.setValue(key, course.start());
    m_settings.setValue(key + kEndSuffix, course.end());
    m_settings.endGroup();
    rlv.addCustomCourse(course);
}

void RlvSettings::removeCustomCourse(RealLifeVideo& rlv, const Course& course)
{
    if (!course.isCustomLocalCourse())
        return;
    qCDebug(lcConfig) << "removing local course" << course.name() << "for rlv" << rlv.name();
    rlv.removeCourse(course);

    const QString key = courseKey(course.name());
    m_settings.beginGroup(rideGroup(rlv));
    m_settings.remove(key);
    m_settings.remove(key + kEndSuffix);
    m_settings.endGroup();

    // An earlier version's unescaped keys go too, but only keys that exist as
    // they are, so a name cannot reach into another group. A name ending in
    // "_end" was never stored as a course of its own then: such a key is
    // another course's end.
    const QString oldKey = course.name();
    if (oldKey.endsWith(kEndSuffix))
        return;
    const auto removeListed = [this, &oldKey](const QString& group) {
        m_settings.beginGroup(group);
        // The list holds only keys directly in this group, so a name with a slash matches nothing
        // here.
        const QStringList keys = m_settings.childKeys();
        for (const QString& listed : {oldKey, oldKey + kEndSuffix}) {
            if (keys.contains(listed))
                m_settings.remove(listed);
        }
        m_settings.endGroup();
    };
    // A ride name that needs no escaping has one group for both forms, so an unescaped course key
    // can lie beside the escaped ones.
    if (oldKey != key)
        removeListed(rideGroup(rlv));
    const QString old = unescapedRideGroup(rlv);
    if (!old.isEmpty())
        removeListed(old);
}

VideoInformation RlvSettings::selectVideoInformationForSettings(const std::vector<VideoInformation>& files) const
{
    const bool hdAllowed = m_owner.hdVideoEnabled();
    const bool fourkAllowed = m_owner.fourkVideoEnabled();
    std::vector<VideoInformation> allowed;
    for (const VideoInformation& file : files) {
        const int resolution = file.resolution();
        // Below 1920 a file is kept whatever the settings; 1920 to 3839 needs the HD setting, 3840
        // and up the 4K setting. The two are independent: with 4K on and HD off, a 3840 file stays
        // and a 1920 file goes.
        const bool keep = resolution < 1920 || (resolution < 3840 ? hdAllowed : fourkAllowed);
        if (keep)
            allowed.push_back(file);
    }
    if (allowed.empty())
        return VideoInformation();
    const auto best = std::max_element(allowed.begin(), allowed.end(),
                                       [](const VideoInformation& a, const VideoInformation& b) {
                                           // Resolution decides first and bit rate only breaks
                                           // ties, so a 3840 file beats a 1920 file of higher bit
                                           // rate.
                                           if (a.resolution() != b.resolution())
                                               return a.resolution() < b.resolution();
                                           return a.bitRate() < b.bitRate();
                                       });
    return *best;
}

VideoInformation RlvSettings::videoInformationForSettings(const RealLifeVideo& rlv) const
{
    return selectVideoInformationForSettings(rlv.videoInformationItems());
}

bool RlvSettings::hasVideoWithCorrectSettings(const RealLifeVideo& rlv) const
{
    return videoInformationForSettings(rlv).isValid();
}

bool RlvSettings::hasVideoWithCorrectSettings(const std::vector<VideoInformation>& files) const
{
    return selectVideoInformationForSettings(files).isValid();
}

} // namespace velomira::config
