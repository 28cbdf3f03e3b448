<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>Quorvant</name>
    <message numerus="yes">
        <source>%n windows</source>
        <translation>
            <numerusform>%n window</numerusform>
            <numerusform>%n windows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>from %n apps</source>
        <translation>
            <numerusform>from %n app</numerusform>
            <numerusform>from %n apps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d apps</source>
        <translation>
            <numerusform>%d app</numerusform>
            <numerusform>%d apps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d apps arranged</source>
        <translation>
            <numerusform>%d app arranged</numerusform>
            <numerusform>%d apps arranged</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d apps arranged · %d hidden</source>
        <translation>
            <numerusform>%d app arranged · %d hidden</numerusform>
            <numerusform>%d apps arranged · %d hidden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d displays (%@)</source>
        <translation>
            <numerusform>%d display (%@)</numerusform>
            <numerusform>%d displays (%@)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d modes exported</source>
        <translation>
            <numerusform>%d mode exported</numerusform>
            <numerusform>%d modes exported</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d modes imported</source>
        <translation>
            <numerusform>%d mode imported</numerusform>
            <numerusform>%d modes imported</numerusform>
        </translation>
    </message>
</context>
</TS>
