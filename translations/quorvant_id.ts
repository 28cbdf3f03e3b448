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
    <message>
        <source>One display (%@)</source>
        <translation>Satu layar (%@)</translation>
    </message>
    <message>
        <source>%d displays (%@)</source>
        <translation>%d layar (%@)</translation>
    </message>
    <message>
        <source>Split 50/50</source>
        <translation>Bagi 50/50</translation>
    </message>
    <message>
        <source>Split 60/40</source>
        <translation>Bagi 60/40</translation>
    </message>
    <message>
        <source>Split 70/30</source>
        <translation>Bagi 70/30</translation>
    </message>
    <message>
        <source>Split 40/60</source>
        <translation>Bagi 40/60</translation>
    </message>
    <message>
        <source>Main + stack</source>
        <translation>Utama + tumpukan</translation>
    </message>
    <message>
        <source>Stack + main</source>
        <translation>Tumpukan + utama</translation>
    </message>
    <message>
        <source>Main on top</source>
        <translation>Utama di atas</translation>
    </message>
    <message>
        <source>Center focus</source>
        <translation>Fokus tengah</translation>
    </message>
    <message>
        <source>Equal columns</source>
        <translation>Kolom sama lebar</translation>
    </message>
    <message>
        <source>Top + bottom</source>
        <translation>Atas + bawah</translation>
    </message>
    <message>
        <source>Equal rows</source>
        <translation>Baris sama tinggi</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Kisi</translation>
    </message>
    <message>
        <source>All full screen</source>
        <translation>Semua layar penuh</translation>
    </message>
    <message>
        <source>No mode on ⌃⌥%d</source>
        <translation>Tidak ada mode di ⌃⌥%d</translation>
    </message>
    <message>
        <source>Report a problem</source>
        <translation>Laporkan masalah</translation>
    </message>
    <message>
        <source>Shortcuts didn't work several times in a row (%@).</source>
        <translation>Pintasan gagal beberapa kali berturut-turut (%@).</translation>
    </message>
    <message>
        <source>Left half</source>
        <translation>Separuh kiri</translation>
    </message>
    <message>
        <source>Right half</source>
        <translation>Separuh kanan</translation>
    </message>
    <message>
        <source>Fill screen</source>
        <translation>Penuhi layar</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Tengah</translation>
    </message>
    <message>
        <source>Left third</source>
        <translation>Sepertiga kiri</translation>
    </message>
    <message>
        <source>Middle third</source>
        <translation>Sepertiga tengah</translation>
    </message>
    <message>
        <source>Right third</source>
        <translation>Sepertiga kanan</translation>
    </message>
    <message>
        <source>switching modes</source>
        <translation>berganti mode</translation>
    </message>
    <message>
        <source>Study</source>
        <translation>Belajar</translation>
    </message>
    <message>
        <source>Browser for the material, notes beside it.</source>
        <translation>Peramban untuk materi, catatan di sampingnya.</translation>
    </message>
    <message>
        <source>Coding</source>
        <translation>Pemrograman</translation>
    </message>
    <message>
        <source>Editor in the main spot, terminal and browser stacked.</source>
        <translation>Editor di tempat utama, terminal dan peramban bertumpuk.</translation>
    </message>
    <message>
        <source>Meeting</source>
        <translation>Rapat</translation>
    </message>
    <message>
        <source>Call on the left, your notes on the right.</source>
        <translation>Panggilan di kiri, catatan Anda di kanan.</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>Desain</translation>
    </message>
    <message>
        <source>Design app large, references and chat beside it.</source>
        <translation>Aplikasi desain besar, referensi dan obrolan di sampingnya.</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Video editor large, browser and music beside it.</source>
        <translation>Editor video besar, peramban dan musik di sampingnya.</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>Menulis</translation>
    </message>
    <message>
        <source>Your document and a browser for research.</source>
        <translation>Dokumen Anda dan peramban untuk riset.</translation>
    </message>
    <message>
        <source>Office</source>
        <translation>Kantor</translation>
    </message>
    <message>
        <source>Spreadsheet, document, slides and mail in a grid.</source>
        <translation>Lembar kerja, dokumen, salindia, dan surel dalam kisi.</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>Obrolan</translation>
    </message>
    <message>
        <source>All your chat apps side by side.</source>
        <translation>Semua aplikasi obrolan Anda berdampingan.</translation>
    </message>
    <message>
        <source>AI research</source>
        <translation>Riset AI</translation>
    </message>
    <message>
        <source>AI assistant next to your browser and notes.</source>
        <translation>Asisten AI di samping peramban dan catatan Anda.</translation>
    </message>
    <message>
        <source>Modes</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>%@ mode is on</source>
        <translation>Mode %@ aktif</translation>
    </message>
    <message>
        <source>%d apps arranged</source>
        <translation>%d aplikasi ditata</translation>
    </message>
    <message>
        <source>%d apps arranged · %d hidden</source>
        <translation>%d aplikasi ditata · %d disembunyikan</translation>
    </message>
    <message>
        <source>Save a mode first with ⌃⌥S</source>
        <translation>Simpan mode dulu dengan ⌃⌥S</translation>
    </message>
    <message>
        <source>No windows to save</source>
        <translation>Tidak ada jendela untuk disimpan</translation>
    </message>
    <message>
        <source>Open and arrange the windows you want in this mode, then try again.</source>
        <translation>Buka dan tata jendela yang Anda inginkan dalam mode ini, lalu coba lagi.</translation>
    </message>
    <message>
        <source>Save new mode</source>
        <translation>Simpan mode baru</translation>
    </message>
    <message>
        <source>Mode %d</source>
        <translation>Mode %d</translation>
    </message>
    <message>
        <source>%@ saved</source>
        <translation>%@ disimpan</translation>
    </message>
    <message>
        <source>Switch to it with ⌃⌥%d</source>
        <translation>Beralih ke mode ini dengan ⌃⌥%d</translation>
    </message>
    <message>
        <source>Open it from the panel's tray</source>
        <translation>Buka dari baki panel</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Tidak ada yang bisa dibatalkan</translation>
    </message>
    <message>
        <source>Switch to a mode first</source>
        <translation>Beralih ke sebuah mode dulu</translation>
    </message>
    <message>
        <source>Switch undone</source>
        <translation>Peralihan dibatalkan</translation>
    </message>
    <message>
        <source>Your windows are back where they were</source>
        <translation>Jendela Anda kembali ke tempat semula</translation>
    </message>
    <message>
        <source>Some windows could not be put back</source>
        <translation>Beberapa jendela tidak dapat dikembalikan</translation>
    </message>
    <message>
        <source>The shortcut log names each one</source>
        <translation>Log pintasan menyebutkan masing-masing</translation>
    </message>
    <message>
        <source>No window to move here</source>
        <translation>Tidak ada jendela untuk dipindahkan di sini</translation>
    </message>
    <message>
        <source>Keeps happening? Settings → About → Report a problem</source>
        <translation>Terus terjadi? Pengaturan → Tentang → Laporkan masalah</translation>
    </message>
    <message>
        <source>This window can't go there</source>
        <translation>Jendela ini tidak dapat ditempatkan di sana</translation>
    </message>
    <message>
        <source>Your window manager keeps its place or size</source>
        <translation>Pengelola jendela Anda mempertahankan posisi atau ukurannya</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nama</translation>
    </message>
    <message>
        <source>Coding, Meeting, Design…</source>
        <translation>Koding, Rapat, Desain…</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Tata letak</translation>
    </message>
    <message>
        <source>Apps in this mode</source>
        <translation>Aplikasi dalam mode ini</translation>
    </message>
    <message>
        <source>Unchecked apps are left alone when you switch to this mode.</source>
        <translation>Aplikasi yang tidak dicentang dibiarkan saat Anda beralih ke mode ini.</translation>
    </message>
    <message>
        <source>The first app gets the main spot. Use ↑ to change the order.</source>
        <translation>Aplikasi pertama mendapat tempat utama. Gunakan ↑ untuk mengubah urutan.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Save mode</source>
        <translation>Simpan mode</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Naikkan</translation>
    </message>
    <message>
        <source>As arranged</source>
        <translation>Seperti diatur</translation>
    </message>
    <message>
        <source>More layouts (%d)</source>
        <translation>Tata letak lain (%d)</translation>
    </message>
    <message>
        <source>Welcome to Quorvant</source>
        <translation>Selamat datang di Quorvant</translation>
    </message>
    <message>
        <source>Three quick steps and your desk sets itself up.</source>
        <translation>Tiga langkah singkat dan meja Anda menata dirinya sendiri.</translation>
    </message>
    <message>
        <source>Allow window control access</source>
        <translation>Izinkan akses kontrol jendela</translation>
    </message>
    <message>
        <source>Your desktop must give its OK before any app can move windows. Quorvant only reads and sets window positions.</source>
        <translation>Desktop Anda harus memberi persetujuan sebelum aplikasi apa pun boleh memindahkan jendela. Quorvant hanya membaca dan mengatur posisi jendela.</translation>
    </message>
    <message>
        <source>Show how to allow it</source>
        <translation>Tunjukkan cara mengizinkannya</translation>
    </message>
    <message>
        <source>Already switched on? Restart your window manager, or log out and back in, then restart Quorvant.</source>
        <translation>Sudah dinyalakan? Mulai ulang pengelola jendela Anda, atau keluar lalu masuk lagi, kemudian mulai ulang Quorvant.</translation>
    </message>
    <message>
        <source>Restart Quorvant</source>
        <translation>Mulai ulang Quorvant</translation>
    </message>
    <message>
        <source>Save your first mode</source>
        <translation>Simpan mode pertama Anda</translation>
    </message>
    <message>
        <source>Arrange your windows for one task, then press ⌃⌥S or click the tray icon.</source>
        <translation>Atur jendela Anda untuk satu tugas, lalu tekan ⌃⌥S atau klik ikon di baki panel.</translation>
    </message>
    <message>
        <source>Save now</source>
        <translation>Simpan sekarang</translation>
    </message>
    <message>
        <source>Try a shortcut</source>
        <translation>Coba pintasan</translation>
    </message>
    <message>
        <source>Move a few windows around, then press ⌃⌥1 to bring your mode back.</source>
        <translation>Pindahkan beberapa jendela, lalu tekan ⌃⌥1 untuk mengembalikan mode Anda.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Skip for now</source>
        <translation>Lewati dulu</translation>
    </message>
    <message>
        <source>Quorvant lives in the panel's tray.</source>
        <translation>Quorvant ada di baki panel.</translation>
    </message>
    <message>
        <source>Quorvant arranges windows through your window manager. That works in an X11 session whose window manager supports EWMH, as most do. Under Wayland, or with no window manager running, windows can't be moved: choose an X11 (Xorg) session at the login screen, then restart Quorvant.</source>
        <translation>Quorvant menata jendela melalui pengelola jendela Anda. Itu berfungsi di sesi X11 yang pengelola jendelanya mendukung EWMH, seperti kebanyakan. Di Wayland, atau tanpa pengelola jendela yang berjalan, jendela tidak bisa dipindahkan: pilih sesi X11 (Xorg) di layar masuk, lalu mulai ulang Quorvant.</translation>
    </message>
    <message>
        <source>Ready-made modes</source>
        <translation>Mode siap pakai</translation>
    </message>
    <message>
        <source>Pick one: Quorvant uses the apps you already have and arranges them for you.</source>
        <translation>Pilih satu: Quorvant memakai aplikasi yang sudah Anda punya dan menatanya untuk Anda.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Tambah</translation>
    </message>
    <message>
        <source>Use it now</source>
        <translation>Pakai sekarang</translation>
    </message>
    <message>
        <source>Saved. Arranges your windows now.</source>
        <translation>Tersimpan. Menata jendela Anda sekarang.</translation>
    </message>
    <message>
        <source>Needs an app this computer doesn't have yet.</source>
        <translation>Butuh aplikasi yang belum ada di komputer ini.</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Umum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Waktu</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Tentang</translation>
    </message>
    <message>
        <source>Quorvant Settings</source>
        <translation>Pengaturan Quorvant</translation>
    </message>
    <message>
        <source>How Quorvant starts, its shortcuts and window spacing.</source>
        <translation>Cara Quorvant dibuka, pintasannya, dan jarak antarjendela.</translation>
    </message>
    <message>
        <source>Open Quorvant when you log in</source>
        <translation>Buka Quorvant saat Anda masuk</translation>
    </message>
    <message>
        <source>Couldn&apos;t change this setting. Make sure your autostart folder can be written to and try again.</source>
        <translation>Pengaturan ini tidak dapat diubah. Pastikan folder autostart Anda dapat ditulisi, lalu coba lagi.</translation>
    </message>
    <message>
        <source>Show a notice when a mode is applied</source>
        <translation>Tampilkan pemberitahuan saat mode diterapkan</translation>
    </message>
    <message>
        <source>Show the current mode in the panel&apos;s tray</source>
        <translation>Tampilkan mode saat ini di baki panel</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Pintasan</translation>
    </message>
    <message>
        <source>Shortcut keys</source>
        <translation>Tombol pintasan</translation>
    </message>
    <message>
        <source>Used by every shortcut below.</source>
        <translation>Dipakai oleh setiap pintasan di bawah.</translation>
    </message>
    <message>
        <source>%@ is running and may take the same shortcuts. Quit it, or pick other shortcut keys above.</source>
        <translation>%@ sedang berjalan dan mungkin memakai pintasan yang sama. Tutup aplikasi itu, atau pilih tombol pintasan lain di atas.</translation>
    </message>
    <message>
        <source>%@ holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above.</source>
        <translation>%@ memakai sebagian pintasan ini untuk dirinya sendiri. Pilih tombol lain di “Tombol pintasan” di atas.</translation>
    </message>
    <message>
        <source>Your window manager holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above.</source>
        <translation>Pengelola jendela Anda memakai sebagian pintasan ini untuk dirinya sendiri. Pilih tombol lain di “Tombol pintasan” di atas.</translation>
    </message>
    <message>
        <source>IceWM keeps the Super key for its menu, so no shortcut with Super reaches Quorvant. To free it, set Win95Keys=0 in ~/.icewm/preferences and restart IceWM, or pick other keys under “Shortcut keys” above.</source>
        <translation>IceWM memakai tombol Super untuk menunya, jadi tidak ada pintasan dengan Super yang sampai ke Quorvant. Untuk membebaskannya, atur Win95Keys=0 di ~/.icewm/preferences lalu mulai ulang IceWM, atau pilih tombol lain di “Tombol pintasan” di atas.</translation>
    </message>
    <message>
        <source>Apply mode 1–9</source>
        <translation>Terapkan mode 1–9</translation>
    </message>
    <message>
        <source>Save current layout</source>
        <translation>Simpan tata letak kini</translation>
    </message>
    <message>
        <source>Find a mode</source>
        <translation>Cari mode</translation>
    </message>
    <message>
        <source>Taken by another program: %@</source>
        <translation>Dipakai program lain: %@</translation>
    </message>
    <message>
        <source>Space between windows</source>
        <translation>Jarak antarjendela</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Tidak ada</translation>
    </message>
    <message>
        <source>%lld px</source>
        <translation>%lld px</translation>
    </message>
    <message>
        <source>Enable snap shortcuts</source>
        <translation>Aktifkan pintasan penempatan</translation>
    </message>
    <message>
        <source>Move the front window with one key combination.</source>
        <translation>Pindahkan jendela depan dengan satu kombinasi tombol.</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Follows your desktop&apos;s language (English or Indonesian)</source>
        <translation>Mengikuti bahasa desktop Anda (Inggris atau Indonesia)</translation>
    </message>
    <message>
        <source>Welcome guide</source>
        <translation>Panduan selamat datang</translation>
    </message>
    <message>
        <source>Show welcome guide</source>
        <translation>Tampilkan panduan selamat datang</translation>
    </message>
    <message>
        <source>Switch to mode…</source>
        <translation>Beralih ke mode…</translation>
    </message>
    <message>
        <source>New mode</source>
        <translation>Mode baru</translation>
    </message>
    <message>
        <source>Export or import modes</source>
        <translation>Ekspor atau impor mode</translation>
    </message>
    <message>
        <source>Export modes…</source>
        <translation>Ekspor mode…</translation>
    </message>
    <message>
        <source>Import modes…</source>
        <translation>Impor mode…</translation>
    </message>
    <message>
        <source>A mode remembers which apps you use for a task and where their windows go.</source>
        <translation>Mode mengingat aplikasi yang Anda pakai untuk suatu tugas dan letak jendelanya.</translation>
    </message>
    <message>
        <source>Select a mode</source>
        <translation>Pilih sebuah mode</translation>
    </message>
    <message>
        <source>Or press</source>
        <translation>Atau tekan</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Terapkan</translation>
    </message>
    <message>
        <source>Basics</source>
        <translation>Dasar</translation>
    </message>
    <message>
        <source>Icon (one emoji)</source>
        <translation>Ikon (satu emoji)</translation>
    </message>
    <message>
        <source>Hide other apps when this mode is on</source>
        <translation>Sembunyikan aplikasi lain saat mode ini aktif</translation>
    </message>
    <message>
        <source>Open apps that aren't running</source>
        <translation>Buka aplikasi yang belum berjalan</translation>
    </message>
    <message>
        <source>Automatic switching</source>
        <translation>Peralihan otomatis</translation>
    </message>
    <message>
        <source>An arrangement per display setup</source>
        <translation>Satu susunan per tatanan layar</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Fokus</translation>
    </message>
    <message>
        <source>Also open with this mode</source>
        <translation>Buka juga dengan mode ini</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Jendela</translation>
    </message>
    <message>
        <source>(untitled)</source>
        <translation>(tanpa judul)</translation>
    </message>
    <message>
        <source>Update with current layout</source>
        <translation>Perbarui ke tata letak kini</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Hapus</translation>
    </message>
    <message>
        <source>Delete “%@”?</source>
        <translation>Hapus “%@”?</translation>
    </message>
    <message>
        <source>This can't be undone.</source>
        <translation>Tindakan ini tidak bisa dibatalkan.</translation>
    </message>
    <message>
        <source>No modes yet</source>
        <translation>Belum ada mode</translation>
    </message>
    <message>
        <source>No mode with that name</source>
        <translation>Tidak ada mode dengan nama itu</translation>
    </message>
    <message>
        <source>↑ ↓ to choose · Enter to switch · Esc to close</source>
        <translation>↑ ↓ untuk memilih · Enter untuk beralih · Esc untuk menutup</translation>
    </message>
    <message>
        <source>Move Quorvant to ~/Applications?</source>
        <translation>Pindahkan Quorvant ke ~/Applications?</translation>
    </message>
    <message>
        <source>Quorvant works best from ~/Applications: it can update itself there and stays put when you tidy Downloads.</source>
        <translation>Quorvant bekerja paling baik dari ~/Applications: di sana ia bisa memperbarui dirinya sendiri dan tetap di tempatnya saat Anda merapikan Unduhan.</translation>
    </message>
    <message>
        <source>Move to ~/Applications</source>
        <translation>Pindahkan ke ~/Applications</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nanti saja</translation>
    </message>
    <message>
        <source>Couldn't move Quorvant</source>
        <translation>Tidak dapat memindahkan Quorvant</translation>
    </message>
    <message>
        <source>Move the Quorvant.app folder into ~/Applications yourself, then start Quorvant from there.</source>
        <translation>Pindahkan sendiri folder Quorvant.app ke ~/Applications, lalu jalankan Quorvant dari sana.</translation>
    </message>
    <message>
        <source>%d apps</source>
        <translation>%d aplikasi</translation>
    </message>
    <message>
        <source>%@ today</source>
        <translation>%@ hari ini</translation>
    </message>
    <message>
        <source>Snap the front window</source>
        <translation>Tempatkan jendela depan</translation>
    </message>
    <message>
        <source>Save current layout…</source>
        <translation>Simpan tata letak kini…</translation>
    </message>
    <message>
        <source>Ready-made modes…</source>
        <translation>Mode siap pakai…</translation>
    </message>
    <message>
        <source>Undo last switch</source>
        <translation>Urungkan peralihan terakhir</translation>
    </message>
    <message>
        <source>Find a mode…</source>
        <translation>Cari mode…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Pengaturan…</translation>
    </message>
    <message>
        <source>Quit Quorvant</source>
        <translation>Keluar dari Quorvant</translation>
    </message>
    <message>
        <source>Window control access needed</source>
        <translation>Akses kontrol jendela diperlukan</translation>
    </message>
    <message>
        <source>Quorvant can't move windows until your desktop allows it.</source>
        <translation>Quorvant tidak dapat memindahkan jendela sampai desktop Anda mengizinkannya.</translation>
    </message>
    <message>
        <source>Allow access</source>
        <translation>Izinkan akses</translation>
    </message>
    <message>
        <source>Shortcut conflict</source>
        <translation>Bentrok pintasan</translation>
    </message>
    <message>
        <source>%@ is running and may take the same shortcuts.</source>
        <translation>%@ sedang berjalan dan mungkin memakai pintasan yang sama.</translation>
    </message>
    <message>
        <source>Change shortcut keys</source>
        <translation>Ubah tombol pintasan</translation>
    </message>
    <message>
        <source>Another application</source>
        <translation>Aplikasi lain</translation>
    </message>
    <message>
        <source>This shortcut doesn't work on this desktop.</source>
        <translation>Pintasan ini tidak berfungsi di desktop ini.</translation>
    </message>
    <message>
        <source>%@ doesn't work on this desktop. Pick other shortcut keys in Settings.</source>
        <translation>%@ tidak berfungsi di desktop ini. Pilih tombol pintasan lain di Pengaturan.</translation>
    </message>
    <message>
        <source>Arrange your windows the way you like, then save them as a mode.</source>
        <translation>Atur jendela sesuai keinginan Anda, lalu simpan sebagai mode.</translation>
    </message>
    <message>
        <source>%dm</source>
        <translation>%d mnt</translation>
    </message>
    <message>
        <source>%dh %dm</source>
        <translation>%d j %d mnt</translation>
    </message>
    <message>
        <source>My Quorvant modes</source>
        <translation>Mode Quorvant saya</translation>
    </message>
    <message>
        <source>Open this file in Quorvant on your other computer: Settings → Modes → Import.</source>
        <translation>Buka berkas ini di Quorvant pada komputer Anda yang lain: Pengaturan → Mode → Impor.</translation>
    </message>
    <message>
        <source>%d modes exported</source>
        <translation>%d mode diekspor</translation>
    </message>
    <message>
        <source>Couldn't save the file.</source>
        <translation>Berkas tidak dapat disimpan.</translation>
    </message>
    <message>
        <source>%d modes imported</source>
        <translation>%d mode diimpor</translation>
    </message>
    <message>
        <source>Find them in Settings → Modes.</source>
        <translation>Temukan di Pengaturan → Mode.</translation>
    </message>
    <message numerus="yes">
        <source>%n windows</source>
        <translation>
            <numerusform>%n jendela</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>from %n apps</source>
        <translation>
            <numerusform>dari %n aplikasi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Automatic switching is off for %n of them. Find them in Settings → Modes.</source>
        <translation>
            <numerusform>Peralihan otomatis dimatikan untuk %n di antaranya. Temukan di Pengaturan → Mode.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file can't be imported.</source>
        <translation>Berkas ini tidak dapat diimpor.</translation>
    </message>
    <message>
        <source>Choose a .quorvant file exported from Quorvant.</source>
        <translation>Pilih berkas .quorvant yang diekspor dari Quorvant.</translation>
    </message>
    <message>
        <source>Imported mode</source>
        <translation>Mode impor</translation>
    </message>
    <message>
        <source>These files can't be imported.</source>
        <translation>Berkas-berkas ini tidak dapat diimpor.</translation>
    </message>
    <message>
        <source>and %d more</source>
        <translation>dan %d lainnya</translation>
    </message>
    <message>
        <source>Couldn't save %@</source>
        <translation>Tidak dapat menyimpan %@</translation>
    </message>
    <message>
        <source>Check that you can write to %@</source>
        <translation>Pastikan Anda dapat menulis ke %@</translation>
    </message>
    <message>
        <source>Your week</source>
        <translation>Minggu Anda</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Minggu lalu</translation>
    </message>
    <message>
        <source>Focused time</source>
        <translation>Waktu fokus</translation>
    </message>
    <message>
        <source>Busiest day</source>
        <translation>Hari tersibuk</translation>
    </message>
    <message>
        <source>▲ %@ more than the week before</source>
        <translation>▲ %@ lebih banyak dari minggu sebelumnya</translation>
    </message>
    <message>
        <source>▼ %@ less than the week before</source>
        <translation>▼ %@ lebih sedikit dari minggu sebelumnya</translation>
    </message>
    <message>
        <source>Per mode</source>
        <translation>Per mode</translation>
    </message>
    <message>
        <source>Don't show weekly reports</source>
        <translation>Jangan tampilkan laporan mingguan</translation>
    </message>
    <message>
        <source>Nice, close</source>
        <translation>Oke, tutup</translation>
    </message>
    <message>
        <source>Where your working hours go, per mode.</source>
        <translation>Ke mana jam kerja Anda pergi, per mode.</translation>
    </message>
    <message>
        <source>Save a mode and switch to it: your time shows up here.</source>
        <translation>Simpan sebuah mode lalu beralih ke mode itu: waktu Anda akan muncul di sini.</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hari ini</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>7 hari terakhir</translation>
    </message>
    <message>
        <source>%@ this week</source>
        <translation>%@ minggu ini</translation>
    </message>
    <message>
        <source>Weekly report</source>
        <translation>Laporan mingguan</translation>
    </message>
    <message>
        <source>Every Monday: last week's time per mode and your busiest day.</source>
        <translation>Setiap Senin: waktu minggu lalu per mode dan hari tersibuk Anda.</translation>
    </message>
    <message>
        <source>Show last week</source>
        <translation>Tampilkan minggu lalu</translation>
    </message>
    <message>
        <source>Show it automatically on Mondays</source>
        <translation>Tampilkan otomatis setiap Senin</translation>
    </message>
    <message>
        <source>A minute counts for the mode that is on while you are using your computer. Time away from the keyboard is left out. Stays on this computer.</source>
        <translation>Satu menit dihitung untuk mode yang aktif selama Anda memakai komputer. Waktu saat Anda jauh dari keyboard tidak dihitung. Tersimpan di komputer ini saja.</translation>
    </message>
    <message>
        <source>Update checks aren't set up in this build yet.</source>
        <translation>Pemeriksaan pembaruan belum disiapkan pada versi ini.</translation>
    </message>
    <message>
        <source>Couldn't check for updates. Check your internet connection and try again.</source>
        <translation>Tidak dapat memeriksa pembaruan. Periksa koneksi internet Anda, lalu coba lagi.</translation>
    </message>
    <message>
        <source>Couldn't check for updates. The update information couldn't be read.</source>
        <translation>Tidak dapat memeriksa pembaruan. Informasi pembaruan tidak dapat dibaca.</translation>
    </message>
    <message>
        <source>You're up to date (version %@).</source>
        <translation>Quorvant Anda sudah terbaru (versi %@).</translation>
    </message>
    <message>
        <source>The update couldn't be downloaded. Check your internet connection, or download it from the website.</source>
        <translation>Pembaruan tidak dapat diunduh. Periksa koneksi internet Anda, atau unduh dari situs web.</translation>
    </message>
    <message>
        <source>The downloaded file isn't a genuine Quorvant update, so nothing was changed. Download it from the website.</source>
        <translation>Berkas yang diunduh bukan pembaruan Quorvant yang asli, jadi tidak ada yang diubah. Unduh dari situs web.</translation>
    </message>
    <message>
        <source>Quorvant can't replace itself in this folder. Download the update from the website.</source>
        <translation>Quorvant tidak dapat menggantikan dirinya di folder ini. Unduh pembaruannya dari situs web.</translation>
    </message>
    <message>
        <source>Quorvant %@ is available</source>
        <translation>Quorvant %@ sudah tersedia</translation>
    </message>
    <message>
        <source>You have version %@.</source>
        <translation>Versi Anda saat ini %@.</translation>
    </message>
    <message>
        <source>Quorvant downloads the new version, replaces itself and restarts. Your modes and window control access stay as they are.</source>
        <translation>Quorvant mengunduh versi baru, menggantikan dirinya, lalu memulai ulang. Mode dan akses kontrol jendela Anda tetap seperti semula.</translation>
    </message>
    <message>
        <source>Installing…</source>
        <translation>Memasang…</translation>
    </message>
    <message>
        <source>Install and restart</source>
        <translation>Pasang dan mulai ulang</translation>
    </message>
    <message>
        <source>Download from the website</source>
        <translation>Unduh dari situs web</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Lewati versi ini</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>Something not working? Send it to the maker. One click, no account.</source>
        <translation>Ada yang tidak berfungsi? Kirimkan ke pembuatnya. Satu klik, tanpa akun.</translation>
    </message>
    <message>
        <source>What happened?</source>
        <translation>Apa yang terjadi?</translation>
    </message>
    <message>
        <source>For example: ⌃⌥→ does nothing in Chrome</source>
        <translation>Contoh: ⌃⌥→ tidak berbuat apa-apa di Chrome</translation>
    </message>
    <message>
        <source>TikTok or WhatsApp, if you&apos;d like an answer (optional)</source>
        <translation>TikTok atau WhatsApp, jika Anda ingin dibalas (opsional)</translation>
    </message>
    <message>
        <source>Also sent: app and system version, your settings and the shortcut log (with your mode names). No files, window titles or other personal data.</source>
        <translation>Ikut terkirim: versi aplikasi dan sistem, pengaturan Anda, dan log pintasan (dengan nama mode Anda). Tanpa berkas, judul jendela, atau data pribadi lainnya.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Mengirim…</translation>
    </message>
    <message>
        <source>Send report</source>
        <translation>Kirim laporan</translation>
    </message>
    <message>
        <source>Sent. Your report number is #%@. Mention it if you message us on TikTok.</source>
        <translation>Terkirim. Nomor laporan Anda #%@. Sebutkan nomor ini jika Anda menghubungi kami di TikTok.</translation>
    </message>
    <message>
        <source>Too many reports from this network. Please try again in an hour.</source>
        <translation>Terlalu banyak laporan dari jaringan ini. Silakan coba lagi dalam satu jam.</translation>
    </message>
    <message>
        <source>Couldn&apos;t send the report. Check your internet connection and try again.</source>
        <translation>Laporan tidak dapat dikirim. Periksa koneksi internet Anda lalu coba lagi.</translation>
    </message>
    <message>
        <source>One click, one work mode.</source>
        <translation>Satu klik, satu mode kerja.</translation>
    </message>
    <message>
        <source>Version %@</source>
        <translation>Versi %@</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Memeriksa…</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Periksa pembaruan</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Bantuan</translation>
    </message>
    <message>
        <source>Report a problem…</source>
        <translation>Laporkan masalah…</translation>
    </message>
    <message>
        <source>Made in Indonesia · Your modes stay on this computer.</source>
        <translation>Dibuat di Indonesia · Mode Anda tetap di komputer ini.</translation>
    </message>
    <message>
        <source>Switch to this mode</source>
        <translation>Beralih ke mode ini</translation>
    </message>
    <message>
        <source>Only when I choose it</source>
        <translation>Hanya saat saya memilihnya</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Aplikasi</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Jam</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Hari</translation>
    </message>
    <message>
        <source>Connected now</source>
        <translation>Tersambung sekarang</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Hapus</translation>
    </message>
    <message>
        <source>Plug in or unplug a display, arrange your windows, then click “Update with current layout”: this mode remembers each setup and picks the right one by itself.</source>
        <translation>Sambungkan atau lepas layar, atur jendela Anda, lalu klik “Perbarui ke tata letak kini”: mode ini mengingat setiap susunan layar dan memilih yang tepat dengan sendirinya.</translation>
    </message>
    <message>
        <source>No arrangement is saved for the displays connected now. Arrange your windows, then click “Update with current layout”.</source>
        <translation>Belum ada susunan yang disimpan untuk layar yang tersambung sekarang. Atur jendela Anda, lalu klik “Perbarui ke tata letak kini”.</translation>
    </message>
    <message>
        <source>Add an app to close…</source>
        <translation>Tambahkan aplikasi untuk ditutup…</translation>
    </message>
    <message>
        <source>Open the app first, then add it here</source>
        <translation>Buka aplikasinya dulu, lalu tambahkan di sini</translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation>Gambar latar</translation>
    </message>
    <message>
        <source>Choose picture…</source>
        <translation>Pilih gambar…</translation>
    </message>
    <message>
        <source>Closed apps are asked to quit the normal way, so unsaved work is never lost. A mode without a wallpaper brings back your usual one.</source>
        <translation>Aplikasi yang ditutup diminta keluar dengan cara biasa, jadi pekerjaan yang belum disimpan tidak pernah hilang. Mode tanpa gambar latar mengembalikan gambar latar Anda yang biasa.</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Tautan</translation>
    </message>
    <message>
        <source>https://…</source>
        <translation>https://…</translation>
    </message>
    <message>
        <source>Choose file…</source>
        <translation>Pilih berkas…</translation>
    </message>
    <message>
        <source>That isn't a web link or an existing file.</source>
        <translation>Itu bukan tautan web atau berkas yang ada.</translation>
    </message>
    <message>
        <source>Run a shortcut</source>
        <translation>Jalankan pintasan</translation>
    </message>
    <message>
        <source>No shortcut</source>
        <translation>Tanpa pintasan</translation>
    </message>
    <message>
        <source>Opened when you switch to this mode. Shortcuts come from the Shortcuts folder: use one to turn on do not disturb, play music, and more.</source>
        <translation>Dibuka saat Anda beralih ke mode ini. Pintasan berasal dari folder Shortcuts: gunakan salah satunya untuk menyalakan mode jangan ganggu, memutar musik, dan lainnya.</translation>
    </message>
</context>
</TS>
