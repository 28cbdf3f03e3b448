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
</context>
</TS>
