<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID" sourcelanguage="en">
<context>
    <name>Quorvant</name>
    <message>
        <source>Every day</source>
        <translation>Setiap hari</translation>
    </message>
    <message>
        <source>When a display is connected</source>
        <translation>Saat layar disambungkan</translation>
    </message>
    <message>
        <source>When a display is disconnected</source>
        <translation>Saat layar dilepas</translation>
    </message>
    <message>
        <source>When an app opens</source>
        <translation>Saat aplikasi dibuka</translation>
    </message>
    <message>
        <source>At a set time</source>
        <translation>Pada waktu tertentu</translation>
    </message>
    <message>
        <source>Monday to Friday</source>
        <translation>Senin sampai Jumat</translation>
    </message>
    <message>
        <source>Saturday and Sunday</source>
        <translation>Sabtu dan Minggu</translation>
    </message>
</context>
</TS>
