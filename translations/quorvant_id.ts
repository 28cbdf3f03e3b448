<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID" sourcelanguage="en">
<context>
    <name>Quorvant</name>
    <message>
        <source>Every day</source>
        <translation>Setiap hari</translation>
    </message>
</context>
</TS>
