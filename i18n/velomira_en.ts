<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>StravaDescription</name>
    <message numerus="yes">
        <source>+%1 Ring(s)</source>
        <translation>
            <numerusform>+%1 Ring</numerusform>
            <numerusform>+%1 Rings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Ring(s)</source>
        <translation>
            <numerusform>%1 Ring</numerusform>
            <numerusform>%1 Rings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::HomeBackend</name>
    <message numerus="yes">
        <source>%n Ring(s)</source>
        <translation>
            <numerusform>%n Ring</numerusform>
            <numerusform>%n Rings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeTexts</name>
    <message numerus="yes">
        <source>&lt;b&gt;%1&lt;/b&gt; Ring(s) to the next star</source>
        <translation>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; Ring to the next star</numerusform>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; Rings to the next star</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This week: %1 Ring(s)</source>
        <translation>
            <numerusform>This week: %1 Ring</numerusform>
            <numerusform>This week: %1 Rings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n ride(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n ride</numerusform>
            <numerusform>At your recent pace: %1 in about %n rides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n week(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n week</numerusform>
            <numerusform>At your recent pace: %1 in about %n weeks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n month(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n month</numerusform>
            <numerusform>At your recent pace: %1 in about %n months</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n ride(s) recovered.</source>
        <translation>
            <numerusform>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n ride recovered.</numerusform>
            <numerusform>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n rides recovered.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::maingui::MainWindow</name>
    <message numerus="yes">
        <source>You have %1 unfinished video downloads, do you want to continue downloading?</source>
        <translation>
            <numerusform>You have %1 unfinished video download, do you want to continue downloading?</numerusform>
            <numerusform>You have %1 unfinished video downloads, do you want to continue downloading?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::maingui::QuitGuard</name>
    <message numerus="yes">
        <source>You are currently downloading video(s) for:&lt;b&gt;%1&lt;/b&gt;&lt;p&gt;Do you really want to quit?&lt;/p&gt;</source>
        <translation>
            <numerusform>You are currently downloading the video for:&lt;b&gt;%1&lt;/b&gt;&lt;p&gt;Do you really want to quit?&lt;/p&gt;</numerusform>
            <numerusform>You are currently downloading videos for:&lt;b&gt;%1&lt;/b&gt;&lt;p&gt;Do you really want to quit?&lt;/p&gt;</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::VideosPaneBackend</name>
    <message numerus="yes">
        <source>Download location changed. %n downloaded ride(s) moved.</source>
        <translation>
            <numerusform>Download location changed. %n downloaded ride moved.</numerusform>
            <numerusform>Download location changed. %n downloaded rides moved.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::BleScanDialogBackend</name>
    <message numerus="yes">
        <source>Scan finished — %1 device(s).</source>
        <translation>
            <numerusform>Scan finished — %1 device.</numerusform>
            <numerusform>Scan finished — %1 devices.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QueueSummaryDialog</name>
    <message numerus="yes">
        <source>%n ride(s) completed — each saved separately.</source>
        <translation>
            <numerusform>%n ride completed — each saved separately.</numerusform>
            <numerusform>%n rides completed — each saved separately.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CatalogPage</name>
    <message numerus="yes">
        <source>You have %1 local video(s), but none match your current filters. Try widening the search criteria.</source>
        <translation>
            <numerusform>You have %1 local video, but it does not match your current filters. Try widening the search criteria.</numerusform>
            <numerusform>You have %1 local videos, but none match your current filters. Try widening the search criteria.</numerusform>
        </translation>
    </message>
</context>
</TS>
