<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="tr">
<context>
    <name>QComboBox</name>
    <message>
        <source>Open the combo box selection popup</source>
        <translation>Open the combo box selection popup</translation>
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
</TS>
