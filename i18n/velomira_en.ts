<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>StravaDescription</name>
    <message numerus="yes">
        <source>+%1 Ring(s)</source>
        <translation>
            <numerusform>+%1&#xa0;Ring</numerusform>
            <numerusform>+%1&#xa0;Rings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Ring(s)</source>
        <translation>
            <numerusform>%1&#xa0;Ring</numerusform>
            <numerusform>%1&#xa0;Rings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::HomeBackend</name>
    <message numerus="yes">
        <source>%n Ring(s)</source>
        <translation>
            <numerusform>%n&#xa0;Ring</numerusform>
            <numerusform>%n&#xa0;Rings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeTexts</name>
    <message numerus="yes">
        <source>&lt;font size=&quot;5&quot; color=&quot;%4&quot;&gt;&lt;b&gt;%1&lt;/b&gt;&lt;/font&gt; of %2 ride(s) completed · &lt;b&gt;%3%&lt;/b&gt;</source>
        <translation>
            <numerusform>&lt;font size=&quot;5&quot; color=&quot;%4&quot;&gt;&lt;b&gt;%1&lt;/b&gt;&lt;/font&gt; of %2&#xa0;ride completed · &lt;b&gt;%3%&lt;/b&gt;</numerusform>
            <numerusform>&lt;font size=&quot;5&quot; color=&quot;%4&quot;&gt;&lt;b&gt;%1&lt;/b&gt;&lt;/font&gt; of %2&#xa0;rides completed · &lt;b&gt;%3%&lt;/b&gt;</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n session(s) done</source>
        <translation>
            <numerusform>%1 of %n&#xa0;session done</numerusform>
            <numerusform>%1 of %n&#xa0;sessions done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rider(s) online</source>
        <translation>
            <numerusform>%n&#xa0;rider online</numerusform>
            <numerusform>%n&#xa0;riders online</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&lt;b&gt;%1&lt;/b&gt; Ring(s) to the next star</source>
        <translation>
            <numerusform>&lt;b&gt;%1&lt;/b&gt;&#xa0;Ring to the next star</numerusform>
            <numerusform>&lt;b&gt;%1&lt;/b&gt;&#xa0;Rings to the next star</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This week: %1 Ring(s)</source>
        <translation>
            <numerusform>This week: %1&#xa0;Ring</numerusform>
            <numerusform>This week: %1&#xa0;Rings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n ride(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n&#xa0;ride</numerusform>
            <numerusform>At your recent pace: %1 in about %n&#xa0;rides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n week(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n&#xa0;week</numerusform>
            <numerusform>At your recent pace: %1 in about %n&#xa0;weeks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>At your recent pace: %1 in about %n month(s)</source>
        <translation>
            <numerusform>At your recent pace: %1 in about %n&#xa0;month</numerusform>
            <numerusform>At your recent pace: %1 in about %n&#xa0;months</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n ride(s) recovered.</source>
        <translation>
            <numerusform>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n&#xa0;ride recovered.</numerusform>
            <numerusform>The file that keeps your ride history on this computer was damaged. Velomira moved it aside and started a new one with what could still be read: %n&#xa0;rides recovered.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::maingui::MainWindow</name>
    <message numerus="yes">
        <source>You have %1 unfinished video downloads, do you want to continue downloading?</source>
        <translation>
            <numerusform>You have %1&#xa0;unfinished video download, do you want to continue downloading?</numerusform>
            <numerusform>You have %1&#xa0;unfinished video downloads, do you want to continue downloading?</numerusform>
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
            <numerusform>Download location changed. %n&#xa0;downloaded ride moved.</numerusform>
            <numerusform>Download location changed. %n&#xa0;downloaded rides moved.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::BleScanDialogBackend</name>
    <message numerus="yes">
        <source>Scan finished — %1 device(s).</source>
        <translation>
            <numerusform>Scan finished — %1&#xa0;device.</numerusform>
            <numerusform>Scan finished — %1&#xa0;devices.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QueueSummaryDialog</name>
    <message numerus="yes">
        <source>%n ride(s) completed — each saved separately.</source>
        <translation>
            <numerusform>%n&#xa0;ride completed — each saved separately.</numerusform>
            <numerusform>%n&#xa0;rides completed — each saved separately.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CatalogPage</name>
    <message numerus="yes">
        <source>Try widening the elevation, difficulty, or distance ranges, or clear the search box to see all %n available ride(s).</source>
        <translation>
            <numerusform>Try widening the elevation, difficulty, or distance ranges, or clear the search box to see the %n&#xa0;available ride.</numerusform>
            <numerusform>Try widening the elevation, difficulty, or distance ranges, or clear the search box to see all %n&#xa0;available rides.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>You have %1 local video(s), but none match your current filters. Try widening the search criteria.</source>
        <translation>
            <numerusform>You have %1&#xa0;local video, but it does not match your current filters. Try widening the search criteria.</numerusform>
            <numerusform>You have %1&#xa0;local videos, but none match your current filters. Try widening the search criteria.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message numerus="yes">
        <source>%1 of %n ride(s)</source>
        <translation>
            <numerusform>%1 of %n&#xa0;ride</numerusform>
            <numerusform>%1 of %n&#xa0;rides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) left</source>
        <translation>
            <numerusform>%n&#xa0;day left</numerusform>
            <numerusform>%n&#xa0;days left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n scheduled ride(s)</source>
        <translation>
            <numerusform>All %n&#xa0;scheduled ride</numerusform>
            <numerusform>All %n&#xa0;scheduled rides</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChallengesPage</name>
    <message numerus="yes">
        <source>%1 / %n ride(s)</source>
        <translation>
            <numerusform>%1 / %n&#xa0;ride</numerusform>
            <numerusform>%1 / %n&#xa0;rides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) left</source>
        <translation>
            <numerusform>%n&#xa0;day left</numerusform>
            <numerusform>%n&#xa0;days left</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChallengeView</name>
    <message numerus="yes">
        <source>%n day(s) left</source>
        <translation>
            <numerusform>%n&#xa0;day left</numerusform>
            <numerusform>%n&#xa0;days left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>of %n ride(s)</source>
        <translation>
            <numerusform>of %n&#xa0;ride</numerusform>
            <numerusform>of %n&#xa0;rides</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 to go in %n day(s)</source>
        <translation>
            <numerusform>%1 to go in %n&#xa0;day</numerusform>
            <numerusform>%1 to go in %n&#xa0;days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rider(s)</source>
        <translation>
            <numerusform>%n&#xa0;rider</numerusform>
            <numerusform>%n&#xa0;riders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>top %1 · %n rider(s)</source>
        <translation>
            <numerusform>top %1 · %n&#xa0;rider</numerusform>
            <numerusform>top %1 · %n&#xa0;riders</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrainingPage</name>
    <message numerus="yes">
        <source>%1 week(s)</source>
        <translation>
            <numerusform>%1&#xa0;week</numerusform>
            <numerusform>%1&#xa0;weeks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ride(s) / week</source>
        <translation>
            <numerusform>%1&#xa0;ride / week</numerusform>
            <numerusform>%1&#xa0;rides / week</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n session(s) done. Great work -- ready for the next one?</source>
        <translation>
            <numerusform>%1 of %n&#xa0;session done. Great work -- ready for the next one?</numerusform>
            <numerusform>%1 of %n&#xa0;sessions done. Great work -- ready for the next one?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n session(s) done</source>
        <translation>
            <numerusform>%1 of %n&#xa0;session done</numerusform>
            <numerusform>%1 of %n&#xa0;sessions done</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WorkoutsFilterBar</name>
    <message numerus="yes">
        <source>%n workout(s)</source>
        <translation>
            <numerusform>%n&#xa0;workout</numerusform>
            <numerusform>%n&#xa0;workouts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 workout(s)</source>
        <translation>
            <numerusform>%1&#xa0;workout</numerusform>
            <numerusform>%1&#xa0;workouts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velomira::ridudegui::TrainingBackend</name>
    <message numerus="yes">
        <source>%n ride(s) · %1 · TSS %2</source>
        <translation>
            <numerusform>%n&#xa0;ride · %1 · TSS %2</numerusform>
            <numerusform>%n&#xa0;rides · %1 · TSS %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pick at least %n training day(s) -- the busiest week has %n ride(s).</source>
        <translation>
            <numerusform>Pick at least %n&#xa0;training day -- the busiest week has %n&#xa0;ride.</numerusform>
            <numerusform>Pick at least %n&#xa0;training days -- the busiest week has %n&#xa0;rides.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pick at least %n training day(s) -- a week ahead has %n ride(s).</source>
        <translation>
            <numerusform>Pick at least %n&#xa0;training day -- a week ahead has %n&#xa0;ride.</numerusform>
            <numerusform>Pick at least %n&#xa0;training days -- a week ahead has %n&#xa0;rides.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EndRunDialog</name>
    <message numerus="yes">
        <source>Ring(s) · %1</source>
        <translation>
            <numerusform>Ring · %1</numerusform>
            <numerusform>Rings · %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecordedCompetitorsTable</name>
    <message numerus="yes">
        <source>Pick up to %n activities to race against: your own rides and other riders'.</source>
        <translation>
            <numerusform>Pick up to %n&#xa0;activity to race against: your own rides and other riders'.</numerusform>
            <numerusform>Pick up to %n&#xa0;activities to race against: your own rides and other riders'.</numerusform>
        </translation>
    </message>
</context>
</TS>
