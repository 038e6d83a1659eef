<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="tr">
<context>
    <name>CommandLine</name>
    <message>
        <source>Kullanım: velmora-alarm [SEÇENEK]...
Yardım masası web uygulamasını gösterir; sayfanın bildirimlerini ekranın köşesinde açılır pencere
ve sesle duyurur. Pencere kapatıldığında program bildirim alanında (tepside) çalışmaya devam eder.

Seçenekler:
  -h, --help     bu yardımı gösterir ve çıkar
      --version  sürümü gösterir ve çıkar
      --settings her ayarın geçerli değerini ve hangi dosyadan geldiğini yazar ve çıkar

Qt&apos;nin seçenekleri (-platform, -display, -style, -session ...; bir ya da iki çizgiyle) ve iki
çizgiyle başlayan diğer bütün seçenekler tarayıcı motorunun anahtarlarıdır (--disable-gpu,
--no-sandbox ...) ve olduğu gibi geçer; uzak hata ayıklama anahtarları (--remote-debugging-...)
yok sayılır. Başka tek çizgili seçenekler ve seçenek olmayan argümanlar reddedilir (çıkış kodu 2).

Dosyalar: kurulu program ayarlarını ve sertifikalarını $XDG_CONFIG_HOME/velmora-alarm/ içinde
(settings.dat, certs/), önbelleğini $XDG_CACHE_HOME/velmora-alarm/ içinde tutar; kendi notify.wav
dosyanız da oraya konabilir. Başka bir klasörden (ör. açılmış bir arşivden) çalışan program bunların
hepsini çalıştırılabilir dosyanın yanında tutar. Yöneticinin varsayılanları ve kilitli ayarları
$XDG_CONFIG_DIRS klasörlerinde (yoksa /etc/xdg) velmora-alarm/settings.dat ve managed.dat dosyalarıdır.
</source>
        <translation>Usage: velmora-alarm [OPTION]...
Shows the help-desk web application; announces the page&apos;s notifications with a pop-up in the corner
of the screen and a sound. When the window is closed, the program keeps running in the notification area (tray).

Options:
  -h, --help     shows this help and exits
      --version  shows the version and exits
      --settings prints every setting&apos;s value in effect and the file it came from, and exits

Qt&apos;s options (-platform, -display, -style, -session ...; with one or two dashes) and all other
options beginning with two dashes are switches of the browser engine (--disable-gpu,
--no-sandbox ...) and pass as they are; the remote debugging switches (--remote-debugging-...)
are ignored. Other single-dash options and arguments that are not options are refused (exit code 2).

Files: an installed program keeps its settings and certificates in $XDG_CONFIG_HOME/velmora-alarm/
(settings.dat, certs/), its cache in $XDG_CACHE_HOME/velmora-alarm/; your own notify.wav
can go there too. A program running from another folder (an unpacked archive, say) keeps all of them
beside its executable. The administrator&apos;s defaults and locked settings are the files
velmora-alarm/settings.dat and managed.dat in the folders of $XDG_CONFIG_DIRS (/etc/xdg when unset).
</translation>
    </message>
    <message>
        <source>bilinmeyen seçenek: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>beklenmeyen argüman: %1 (program dosya ya da adres almaz)</source>
        <translation>unexpected argument: %1 (the program takes no file or address)</translation>
    </message>
    <message>
        <source>Kullanım için: velmora-alarm --help</source>
        <translation>For usage: velmora-alarm --help</translation>
    </message>
</context>
<context>
    <name>NoticeProtocol</name>
    <message>
        <source>Yeni Mesaj</source>
        <translation>New Message</translation>
    </message>
    <message>
        <source>Transfer İşlemi</source>
        <translation>Transfer</translation>
    </message>
</context>
<context>
    <name>NoticeQueue</name>
    <message>
        <source>%1 bildirim gösterilemedi</source>
        <translation>%1 notifications could not be shown</translation>
    </message>
    <message>
        <source>%1 bildirim daha — Son bildirimler&apos;e bakın</source>
        <translation>%1 more notifications — see Recent notifications</translation>
    </message>
</context>
<context>
    <name>QComboBox</name>
    <message>
        <source>Open the combo box selection popup</source>
        <translation>Open the combo box selection popup</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Ayar dosyası okunamadı:
%1

%2</source>
        <translation>The settings file could not be read:
%1

%2</translation>
    </message>
    <message>
        <source>Ayar dosyası kaydedilemedi; dosya değiştirilmedi:
%1

%2</source>
        <translation>The settings file could not be saved; the file was not changed:
%1

%2</translation>
    </message>
    <message>
        <source>Dosya açılamadı (%1).</source>
        <translation>The file could not be opened (%1).</translation>
    </message>
    <message>
        <source>Dosya okunurken hata oluştu (%1).</source>
        <translation>An error occurred while reading the file (%1).</translation>
    </message>
    <message>
        <source>Ayar adı geçersiz: &quot;%1&quot;. Ad boş olamaz; &quot;=&quot;, satır sonu ya da geçersiz karakter içeremez.</source>
        <translation>Invalid setting name: &quot;%1&quot;. A name cannot be empty and cannot contain &quot;=&quot;, a line break or an invalid character.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ayarının değeri satır sonu ya da geçersiz karakter içeremez.</source>
        <translation>The value of the setting &quot;%1&quot; cannot contain a line break or an invalid character.</translation>
    </message>
    <message>
        <source>Yeni dosya oluşturulamadı (%1).</source>
        <translation>The new file could not be created (%1).</translation>
    </message>
    <message>
        <source>Yeni dosya yazılamadı (%1).</source>
        <translation>The new file could not be written (%1).</translation>
    </message>
    <message>
        <source>Yeni dosya kaydedilemedi (%1).</source>
        <translation>The new file could not be saved (%1).</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>Ana Sayfa</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Geri</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>İleri</source>
        <translation>Forward</translation>
    </message>
</context>
<context>
    <name>app::MonitorChoiceBox</name>
    <message>
        <source>Bildirim Ekranı</source>
        <translation>Notification Screen</translation>
    </message>
    <message>
        <source>Bildirimler &amp;hangi ekranda gösterilsin:</source>
        <translation>Show notifications on &amp;which screen:</translation>
    </message>
    <message>
        <source>Program penceresinin bulunduğu ekran</source>
        <translation>The screen of the program&apos;s window</translation>
    </message>
    <message>
        <source>Farenin bulunduğu ekran</source>
        <translation>The screen of the mouse</translation>
    </message>
    <message>
        <source>Bildirim ekranı</source>
        <translation>Notification screen</translation>
    </message>
</context>
<context>
    <name>app::NoticeAlerts</name>
    <message>
        <source>Siz yokken %1 bildirim geldi</source>
        <translation>%1 notifications came while you were away</translation>
    </message>
</context>
<context>
    <name>app::ProgramParts</name>
    <message>
        <source>Velmora Alarm kapatılıyor...</source>
        <translation>Velmora Alarm is closing...</translation>
    </message>
    <message>
        <source>Sayfa yanıt vermediği için yeniden yüklendi.</source>
        <translation>The page was reloaded because it stopped responding.</translation>
    </message>
    <message>
        <source>Bir pencerenin sayfası yanıt vermediği için yeniden yüklendi.</source>
        <translation>A window&apos;s page was reloaded because it stopped responding.</translation>
    </message>
    <message>
        <source>Sayfa beklenmedik biçimde kapandı ve yeniden yüklendi.</source>
        <translation>The page closed unexpectedly and was reloaded.</translation>
    </message>
    <message>
        <source>Bir pencerenin sayfası beklenmedik biçimde kapandı ve yeniden yüklendi.</source>
        <translation>A window&apos;s page closed unexpectedly and was reloaded.</translation>
    </message>
    <message>
        <source>Program yanıt vermediği için yeniden başlatıldı.</source>
        <translation>The program was restarted because it stopped responding.</translation>
    </message>
    <message>
        <source>Tarayıcı sayfayı geri getiremediği için Velmora Alarm yeniden başlatıldı.</source>
        <translation>Velmora Alarm was restarted because the browser could not bring the page back.</translation>
    </message>
    <message>
        <source>Sayfa yeniden yüklenemiyor. Lütfen Velmora Alarm&apos;ı kapatıp yeniden açın.</source>
        <translation>The page cannot be reloaded. Please close Velmora Alarm and open it again.</translation>
    </message>
</context>
<context>
    <name>app::SettingsController</name>
    <message>
        <source>%1, %2 ile %3 arasında bir tam sayı olmalıdır.</source>
        <translation>%1 must be a whole number between %2 and %3.</translation>
    </message>
</context>
<context>
    <name>app::SettingsDialog</name>
    <message>
        <source>&amp;Kaydet</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Program Ayarları</source>
        <translation>Program Settings</translation>
    </message>
    <message>
        <source>Program Kısayolu</source>
        <translation>Program Shortcut</translation>
    </message>
    <message>
        <source>CTRL + ALT + &amp;harf:</source>
        <translation>CTRL + ALT + &amp;letter:</translation>
    </message>
    <message>
        <source>Program kısayolunun harfi</source>
        <translation>The letter of the program&apos;s shortcut</translation>
    </message>
    <message>
        <source>&amp;Bildirimler »</source>
        <translation>&amp;Notifications »</translation>
    </message>
    <message>
        <source>Program kısayolu</source>
        <translation>Program shortcut</translation>
    </message>
    <message>
        <source>Boşta sayılma süresi</source>
        <translation>Time before counted as away</translation>
    </message>
    <message>
        <source>Uyarı tekrarı</source>
        <translation>Reminder repeat</translation>
    </message>
    <message>
        <source>Sessiz modda müşteri bildirimleri</source>
        <translation>Customer notifications in quiet mode</translation>
    </message>
    <message>
        <source>Bildirim ekranı</source>
        <translation>Notification screen</translation>
    </message>
    <message>
        <source>Yöneticiniz tarafından ayarlandı</source>
        <translation>Set by your administrator</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>&amp;Boşta sayılma süresi (sn):</source>
        <translation>Time before counted as &amp;away (s):</translation>
    </message>
    <message>
        <source>&amp;Uyarı tekrarı (sn):</source>
        <translation>&amp;Reminder repeat (s):</translation>
    </message>
    <message>
        <source>Sessiz &amp;modda müşteri bildirimleri çalsın</source>
        <translation>Customer notifications ring in quiet &amp;mode</translation>
    </message>
    <message>
        <source>« &amp;Program</source>
        <translation>« &amp;Program</translation>
    </message>
</context>
<context>
    <name>app::Tray</name>
    <message>
        <source>Program &amp;Ayarları</source>
        <translation>Program &amp;Settings</translation>
    </message>
    <message>
        <source>&amp;Son bildirimler</source>
        <translation>&amp;Recent notifications</translation>
    </message>
    <message>
        <source>Sess&amp;iz mod</source>
        <translation>&amp;Quiet mode</translation>
    </message>
    <message>
        <source>1 saat</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>Gün sonuna kadar</source>
        <translation>Until the end of the day</translation>
    </message>
    <message>
        <source>Kapatılana kadar</source>
        <translation>Until turned off</translation>
    </message>
    <message>
        <source>Sessiz modu kapat</source>
        <translation>Turn quiet mode off</translation>
    </message>
    <message>
        <source>&amp;Göster</source>
        <translation>S&amp;how</translation>
    </message>
    <message>
        <source>&amp;Kapat</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>%1 okunmamış</source>
        <translation>%1 unread</translation>
    </message>
    <message>
        <source>%1 yeni bildirim</source>
        <translation>%1 new notifications</translation>
    </message>
    <message>
        <source>Listeyi temizle</source>
        <translation>Clear the list</translation>
    </message>
    <message>
        <source>%1 bildirim silinsin mi?</source>
        <translation>Delete %1 notifications?</translation>
    </message>
    <message>
        <source>Sil</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Vazgeç</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>browser::BrowserPage</name>
    <message>
        <source>Bu sayfadan ayrılmak istiyor musunuz? Yaptığınız değişiklikler kaydedilmemiş olabilir.</source>
        <translation>Do you want to leave this page? Changes you made may not be saved.</translation>
    </message>
    <message>
        <source>Ayrıl</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Kal</source>
        <translation>Stay</translation>
    </message>
</context>
<context>
    <name>downloads::DownloadDispatcher</name>
    <message>
        <source>%1 completed</source>
        <translation>%1 completed</translation>
    </message>
    <message>
        <source>%1 could not be saved (%2); the download is in %3</source>
        <translation>%1 could not be saved (%2); the download is in %3</translation>
    </message>
    <message>
        <source>%1 indiriliyor...</source>
        <translation>Downloading %1...</translation>
    </message>
    <message>
        <source>%1 indirilemedi: Belgeler klasörü bulunamadı</source>
        <translation>%1 could not be downloaded: the Documents folder was not found</translation>
    </message>
    <message>
        <source>%1 indirilemedi: dosya Belgeler klasörünün dışına yazılacaktı</source>
        <translation>%1 could not be downloaded: the file would have been written outside the Documents folder</translation>
    </message>
    <message>
        <source>%1 indirildi; program içerdiği için açılmadı, klasörü açıldı</source>
        <translation>%1 was downloaded; it contains a program, so its folder was opened instead of the file</translation>
    </message>
    <message>
        <source>%1 indirilemedi, yarıda kesildi: %2</source>
        <translation>%1 could not be downloaded, it was interrupted: %2</translation>
    </message>
    <message>
        <source>Dosya kaydedilemedi: %1

%2</source>
        <translation>The file could not be saved: %1

%2</translation>
    </message>
    <message>
        <source>%1 canceled</source>
        <translation>%1 canceled</translation>
    </message>
</context>
<context>
    <name>downloads::DownloadFiles</name>
    <message>
        <source>Disk dolu.</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>Dosyaya yazma izni yok.</source>
        <translation>No permission to write the file.</translation>
    </message>
    <message>
        <source>Dosya yazılamadı.</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>Dosya adı çok uzun.</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>Dosya, diskin alabileceğinden büyük.</source>
        <translation>The file is larger than the disk can take.</translation>
    </message>
    <message>
        <source>Ağ bağlantısı koptu.</source>
        <translation>The network connection was lost.</translation>
    </message>
    <message>
        <source>Ağ bağlantısı zaman aşımına uğradı.</source>
        <translation>The network connection timed out.</translation>
    </message>
    <message>
        <source>Sunucuya ulaşılamıyor.</source>
        <translation>The server cannot be reached.</translation>
    </message>
    <message>
        <source>Sunucu hatası.</source>
        <translation>Server error.</translation>
    </message>
    <message>
        <source>Sunucu dosyayı vermedi (yetki yok).</source>
        <translation>The server did not give the file (not authorised).</translation>
    </message>
    <message>
        <source>Dosya sunucuda bulunamadı.</source>
        <translation>The file was not found on the server.</translation>
    </message>
    <message>
        <source>İndirme iptal edildi.</source>
        <translation>The download was cancelled.</translation>
    </message>
    <message>
        <source>İndirme yarıda kesildi.</source>
        <translation>The download was interrupted.</translation>
    </message>
    <message>
        <source>İndirme yarıda kesildi (%1).</source>
        <translation>The download was interrupted (%1).</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>%1 completed</translation>
    </message>
    <message>
        <source>%1 canceled</source>
        <translation>%1 canceled</translation>
    </message>
    <message>
        <source>%1 interrupted</source>
        <translation>%1 interrupted</translation>
    </message>
    <message>
        <source>%1 : %2%</source>
        <translation>%1 : %2%</translation>
    </message>
    <message>
        <source>%1 : %2 bytes received</source>
        <translation>%1 : %2 bytes received</translation>
    </message>
</context>
<context>
    <name>navigation::LoadRetry</name>
    <message>
        <source>Sayfa %1&apos;%2 yeniden denenecek.</source>
        <extracomment>%1: the time of the next try (14:32:05); %2: the Turkish locative suffix after its seconds (&quot;te&quot;), which a language without it leaves out.</extracomment>
        <translation>The page will be tried again at %1.</translation>
    </message>
</context>
<context>
    <name>notify::CloseButton</name>
    <message>
        <source>Kapat</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>notify::NotificationWindow</name>
    <message>
        <source>Seçenekler</source>
        <translation>Options</translation>
    </message>
</context>
<context>
    <name>notify::QuietMode</name>
    <message>
        <source>Sessiz mod: kapatılana kadar</source>
        <translation>Quiet mode: until turned off</translation>
    </message>
    <message>
        <source>Sessiz mod: gün sonuna kadar</source>
        <translation>Quiet mode: until the end of the day</translation>
    </message>
    <message>
        <source>Sessiz mod (bitiş: %1)</source>
        <translation>Quiet mode (ends: %1)</translation>
    </message>
</context>
<context>
    <name>platform::portal::PortalHotKey</name>
    <message>
        <source>Kısayol tuşu Ctrl+Alt+%1 bu masaüstünde kullanılamıyor. Pencereyi simgenin menüsündeki &quot;Göster&quot; ile ya da programı yeniden başlatarak açabilirsiniz.</source>
        <translation>The shortcut Ctrl+Alt+%1 cannot be used on this desktop. You can open the window with &quot;Show&quot; in the icon&apos;s menu or by starting the program again.</translation>
    </message>
    <message>
        <source>Velmora Alarm penceresini göster</source>
        <translation>Show the Velmora Alarm window</translation>
    </message>
</context>
<context>
    <name>platform::wayland::NotificationService</name>
    <message>
        <source>Göster</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>prompts::CertificateDialog</name>
    <message>
        <source>Select a certificate</source>
        <translation>Select a certificate</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>prompts::CertificatePrompts</name>
    <message>
        <source>Valid until : </source>
        <translation>Valid until : </translation>
    </message>
</context>
<context>
    <name>prompts::FileDialogs</name>
    <message>
        <source>Aç</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Farklı Kaydet</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>prompts::FolderDialog</name>
    <message>
        <source>Select a directory</source>
        <translation>Select a directory</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>prompts::MediaPrompts</name>
    <message>
        <source>True</source>
        <translation>True</translation>
    </message>
    <message>
        <source>False</source>
        <translation>False</translation>
    </message>
    <message>
        <source>Device audio</source>
        <translation>Device audio</translation>
    </message>
    <message>
        <source>Device video</source>
        <translation>Device video</translation>
    </message>
    <message>
        <source>Desktop audio</source>
        <translation>Desktop audio</translation>
    </message>
    <message>
        <source>Desktop video</source>
        <translation>Desktop video</translation>
    </message>
    <message>
        <source>%1 is asking for permission to access : 
</source>
        <translation>%1 is asking for permission to access : 
</translation>
    </message>
    <message>
        <source>
Do you want allow it?</source>
        <translation>
Do you want allow it?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Video access : </source>
        <translation>Video access : </translation>
    </message>
    <message>
        <source>Audio access : </source>
        <translation>Audio access : </translation>
    </message>
</context>
<context>
    <name>prompts::SignInDialog</name>
    <message>
        <source>Oturum açın</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>%1 sunucusu kullanıcı adı ve parola istiyor.</source>
        <translation>The server %1 asks for a user name and password.</translation>
    </message>
    <message>
        <source>%1 sunucusu kullanıcı adı ve parola istiyor.
Alan: %2</source>
        <translation>The server %1 asks for a user name and password.
Realm: %2</translation>
    </message>
    <message>
        <source>Kullanıcı adı veya parola kabul edilmedi. Yeniden deneyin.</source>
        <translation>The user name or password was not accepted. Try again.</translation>
    </message>
    <message>
        <source>Kullanıcı adı</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Parola</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Oturum aç</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>İptal</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>windows::ChildBrowserWindow</name>
    <message>
        <source>&lt;b&gt;URL&lt;/b&gt;&lt;br&gt;Kopyalandı</source>
        <translation>&lt;b&gt;URL&lt;/b&gt;&lt;br&gt;Copied</translation>
    </message>
</context>
</TS>
