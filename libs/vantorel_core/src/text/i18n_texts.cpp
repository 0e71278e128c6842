// The UI texts of every key in all fifteen languages, one row per key, the texts in language index
// order: en, ko, th, ja, zh, zh-hant, vi, id, es, pt, de, fr, hi, ar, ru. Every translation keeps the
// placeholders of the English text in the same order and holds no other braces.

#include "text/i18n_table.hpp"

namespace vantorel_core::i18n_detail {

namespace {

// clang-format off
constexpr TextRow kUiTexts[] = {
    {"settings.title", {
        "Settings",  // en
        "설정",  // ko
        "การตั้งค่า",  // th
        "設定",  // ja
        "设置",  // zh
        "設定",  // zh-hant
        "Cài đặt",  // vi
        "Pengaturan",  // id
        "Ajustes",  // es
        "Configurações",  // pt
        "Einstellungen",  // de
        "Paramètres",  // fr
        "सेटिंग्स",  // hi
        "الإعدادات",  // ar
        "Настройки"}},  // ru
    {"settings.tab.general", {
        "General",  // en
        "일반",  // ko
        "ทั่วไป",  // th
        "一般",  // ja
        "通用",  // zh
        "一般",  // zh-hant
        "Chung",  // vi
        "Umum",  // id
        "General",  // es
        "Geral",  // pt
        "Allgemein",  // de
        "Général",  // fr
        "सामान्य",  // hi
        "عام",  // ar
        "Общие"}},  // ru
    {"settings.tab.models", {
        "Models",  // en
        "모델",  // ko
        "โมเดล",  // th
        "モデル",  // ja
        "模型",  // zh
        "模型",  // zh-hant
        "Mô hình",  // vi
        "Model",  // id
        "Modelos",  // es
        "Modelos",  // pt
        "Modelle",  // de
        "Modèles",  // fr
        "मॉडल",  // hi
        "النماذج",  // ar
        "Модели"}},  // ru
    {"settings.tab.keybinds", {
        "Shortcuts",  // en
        "단축키",  // ko
        "ปุ่มลัด",  // th
        "ショートカット",  // ja
        "快捷键",  // zh
        "快速鍵",  // zh-hant
        "Phím tắt",  // vi
        "Pintasan",  // id
        "Atajos",  // es
        "Atalhos",  // pt
        "Tastenkürzel",  // de
        "Raccourcis",  // fr
        "शॉर्टकट",  // hi
        "الاختصارات",  // ar
        "Горячие клавиши"}},  // ru
    {"settings.tab.connect", {
        "Account",  // en
        "계정",  // ko
        "บัญชี",  // th
        "アカウント",  // ja
        "账户",  // zh
        "帳戶",  // zh-hant
        "Tài khoản",  // vi
        "Akun",  // id
        "Cuenta",  // es
        "Conta",  // pt
        "Konto",  // de
        "Compte",  // fr
        "खाता",  // hi
        "الحساب",  // ar
        "Аккаунт"}},  // ru
    {"settings.theme", {
        "Theme",  // en
        "테마",  // ko
        "ธีม",  // th
        "テーマ",  // ja
        "主题",  // zh
        "主題",  // zh-hant
        "Giao diện",  // vi
        "Tema",  // id
        "Tema",  // es
        "Tema",  // pt
        "Design",  // de
        "Thème",  // fr
        "थीम",  // hi
        "السمة",  // ar
        "Тема"}},  // ru
    {"settings.theme.light", {
        "☀ Light",  // en
        "☀ 라이트",  // ko
        "☀ สว่าง",  // th
        "☀ ライト",  // ja
        "☀ 浅色",  // zh
        "☀ 淺色",  // zh-hant
        "☀ Sáng",  // vi
        "☀ Terang",  // id
        "☀ Claro",  // es
        "☀ Claro",  // pt
        "☀ Hell",  // de
        "☀ Clair",  // fr
        "☀ लाइट",  // hi
        "☀ فاتح",  // ar
        "☀ Светлая"}},  // ru
    {"settings.theme.dark", {
        "🌙 Dark",  // en
        "🌙 다크",  // ko
        "🌙 มืด",  // th
        "🌙 ダーク",  // ja
        "🌙 深色",  // zh
        "🌙 深色",  // zh-hant
        "🌙 Tối",  // vi
        "🌙 Gelap",  // id
        "🌙 Oscuro",  // es
        "🌙 Escuro",  // pt
        "🌙 Dunkel",  // de
        "🌙 Sombre",  // fr
        "🌙 डार्क",  // hi
        "🌙 داكن",  // ar
        "🌙 Тёмная"}},  // ru
    {"settings.theme.vantorel", {
        "⚡ Vantorel",  // en
        "⚡ Vantorel",  // ko
        "⚡ Vantorel",  // th
        "⚡ Vantorel",  // ja
        "⚡ Vantorel",  // zh
        "⚡ Vantorel",  // zh-hant
        "⚡ Vantorel",  // vi
        "⚡ Vantorel",  // id
        "⚡ Vantorel",  // es
        "⚡ Vantorel",  // pt
        "⚡ Vantorel",  // de
        "⚡ Vantorel",  // fr
        "⚡ Vantorel",  // hi
        "⚡ Vantorel",  // ar
        "⚡ Vantorel"}},  // ru
    {"settings.fontsize", {
        "Font size",  // en
        "글자 크기",  // ko
        "ขนาดตัวอักษร",  // th
        "文字サイズ",  // ja
        "字体大小",  // zh
        "字型大小",  // zh-hant
        "Cỡ chữ",  // vi
        "Ukuran font",  // id
        "Tamaño de fuente",  // es
        "Tamanho da fonte",  // pt
        "Schriftgröße",  // de
        "Taille de police",  // fr
        "फ़ॉन्ट आकार",  // hi
        "حجم الخط",  // ar
        "Размер шрифта"}},  // ru
    {"settings.language", {
        "Language",  // en
        "언어",  // ko
        "ภาษา",  // th
        "言語",  // ja
        "语言",  // zh
        "語言",  // zh-hant
        "Ngôn ngữ",  // vi
        "Bahasa",  // id
        "Idioma",  // es
        "Idioma",  // pt
        "Sprache",  // de
        "Langue",  // fr
        "भाषा",  // hi
        "اللغة",  // ar
        "Язык"}},  // ru
    {"settings.account.in", {
        "Signed in",  // en
        "로그인됨",  // ko
        "ลงชื่อเข้าใช้แล้ว",  // th
        "サインイン済み",  // ja
        "已登录",  // zh
        "已登入",  // zh-hant
        "Đã đăng nhập",  // vi
        "Sudah masuk",  // id
        "Sesión iniciada",  // es
        "Sessão iniciada",  // pt
        "Angemeldet",  // de
        "Connecté",  // fr
        "साइन इन है",  // hi
        "تم تسجيل الدخول",  // ar
        "Вход выполнен"}},  // ru
    {"settings.account.out", {
        "Not signed in",  // en
        "로그인 안 됨",  // ko
        "ยังไม่ได้ลงชื่อเข้าใช้",  // th
        "未サインイン",  // ja
        "未登录",  // zh
        "未登入",  // zh-hant
        "Chưa đăng nhập",  // vi
        "Belum masuk",  // id
        "Sin sesión iniciada",  // es
        "Sessão não iniciada",  // pt
        "Nicht angemeldet",  // de
        "Non connecté",  // fr
        "साइन इन नहीं है",  // hi
        "لم يتم تسجيل الدخول",  // ar
        "Вход не выполнен"}},  // ru
    {"settings.account", {
        "Account",  // en
        "계정",  // ko
        "บัญชี",  // th
        "アカウント",  // ja
        "账户",  // zh
        "帳戶",  // zh-hant
        "Tài khoản",  // vi
        "Akun",  // id
        "Cuenta",  // es
        "Conta",  // pt
        "Konto",  // de
        "Compte",  // fr
        "खाता",  // hi
        "الحساب",  // ar
        "Аккаунт"}},  // ru
    {"settings.logout", {
        "Log out",  // en
        "로그아웃",  // ko
        "ออกจากระบบ",  // th
        "ログアウト",  // ja
        "退出登录",  // zh
        "登出",  // zh-hant
        "Đăng xuất",  // vi
        "Keluar",  // id
        "Cerrar sesión",  // es
        "Sair",  // pt
        "Abmelden",  // de
        "Se déconnecter",  // fr
        "लॉग आउट",  // hi
        "تسجيل الخروج",  // ar
        "Выйти"}},  // ru
    {"settings.version", {
        "Version",  // en
        "버전",  // ko
        "เวอร์ชัน",  // th
        "バージョン",  // ja
        "版本",  // zh
        "版本",  // zh-hant
        "Phiên bản",  // vi
        "Versi",  // id
        "Versión",  // es
        "Versão",  // pt
        "Version",  // de
        "Version",  // fr
        "संस्करण",  // hi
        "الإصدار",  // ar
        "Версия"}},  // ru
    {"settings.update.latest", {
        "Up to date",  // en
        "최신 버전",  // ko
        "เป็นเวอร์ชันล่าสุด",  // th
        "最新です",  // ja
        "已是最新版本",  // zh
        "已是最新版本",  // zh-hant
        "Đã là bản mới nhất",  // vi
        "Sudah versi terbaru",  // id
        "Actualizado",  // es
        "Atualizado",  // pt
        "Auf dem neuesten Stand",  // de
        "À jour",  // fr
        "नवीनतम संस्करण",  // hi
        "محدَّث",  // ar
        "Последняя версия"}},  // ru
    {"settings.remote_access_label", {
        "Allow remote control (mobile app — off applies after restart)",  // en
        "원격 제어 허용 (모바일 앱 — 끄기는 재시작 후 적용)",  // ko
        "อนุญาตการควบคุมระยะไกล (แอปมือถือ — การปิดจะมีผลหลังรีสตาร์ท)",  // th
        "リモート操作を許可(モバイルアプリ — オフは再起動後に反映)",  // ja
        "允许远程控制(移动应用 — 关闭在重启后生效)",  // zh
        "允許遠端控制(行動應用程式 — 關閉於重新啟動後生效)",  // zh-hant
        "Cho phép điều khiển từ xa (ứng dụng di động — tắt sẽ có hiệu lực sau khi khởi động lại)",  // vi
        "Izinkan kendali jarak jauh (aplikasi seluler — menonaktifkan berlaku setelah mulai ulang)",  // id
        "Permitir control remoto (app móvil — la desactivación se aplica tras reiniciar)",  // es
        "Permitir controle remoto (app móvel — desativar vale após reiniciar)",  // pt
        "Fernsteuerung erlauben (Mobil-App — Ausschalten wirkt nach Neustart)",  // de
        "Autoriser le contrôle à distance (app mobile — la désactivation s’applique après redémarrage)",  // fr
        "रिमोट कंट्रोल की अनुमति दें (मोबाइल ऐप — बंद करना रीस्टार्ट के बाद लागू होगा)",  // hi
        "السماح بالتحكم عن بُعد (تطبيق الجوال — يسري الإيقاف بعد إعادة التشغيل)",  // ar
        "Разрешить удалённое управление (мобильное приложение — отключение вступит в силу после перезапуска)"}},  // ru
    {"settings.ws_tabs_label", {
        "Workspace tabs (off hides them)",  // en
        "워크스페이스 탭 (끄면 숨김)",  // ko
        "แท็บพื้นที่ทำงาน (ปิดเพื่อซ่อน)",  // th
        "ワークスペースのタブ(オフで非表示)",  // ja
        "工作区标签页(关闭即隐藏)",  // zh
        "工作區分頁(關閉即隱藏)",  // zh-hant
        "Các tab không gian làm việc (tắt để ẩn)",  // vi
        "Tab ruang kerja (nonaktif menyembunyikannya)",  // id
        "Pestañas del espacio de trabajo (desactivadas se ocultan)",  // es
        "Abas do espaço de trabalho (desligadas ficam ocultas)",  // pt
        "Arbeitsbereich-Tabs (aus blendet sie aus)",  // de
        "Onglets de l’espace de travail (désactivés, ils sont masqués)",  // fr
        "वर्कस्पेस टैब (बंद करने पर छिप जाते हैं)",  // hi
        "علامات تبويب مساحة العمل (الإيقاف يخفيها)",  // ar
        "Вкладки рабочей области (выключение скрывает их)"}},  // ru
    {"toggle.notifications", {
        "Notifications (task-done banner)",  // en
        "알림 (작업 완료 배너)",  // ko
        "การแจ้งเตือน (แบนเนอร์เมื่องานเสร็จ)",  // th
        "通知(タスク完了バナー)",  // ja
        "通知(任务完成横幅)",  // zh
        "通知(任務完成橫幅)",  // zh-hant
        "Thông báo (biểu ngữ khi hoàn tất tác vụ)",  // vi
        "Notifikasi (banner saat tugas selesai)",  // id
        "Notificaciones (aviso al terminar la tarea)",  // es
        "Notificações (aviso ao concluir a tarefa)",  // pt
        "Benachrichtigungen (Banner bei fertiger Aufgabe)",  // de
        "Notifications (bannière de fin de tâche)",  // fr
        "सूचनाएँ (कार्य पूरा होने पर बैनर)",  // hi
        "الإشعارات (لافتة عند اكتمال المهمة)",  // ar
        "Уведомления (баннер о завершении задачи)"}},  // ru
    {"toggle.sound", {
        "Sound (task-done chime)",  // en
        "소리 (작업 완료 알림음)",  // ko
        "เสียง (เสียงเมื่องานเสร็จ)",  // th
        "サウンド(タスク完了音)",  // ja
        "声音(任务完成提示音)",  // zh
        "音效(任務完成提示音)",  // zh-hant
        "Âm thanh (chuông khi hoàn tất tác vụ)",  // vi
        "Suara (bunyi saat tugas selesai)",  // id
        "Sonido (tono al terminar la tarea)",  // es
        "Som (toque ao concluir a tarefa)",  // pt
        "Ton (Signal bei fertiger Aufgabe)",  // de
        "Son (carillon de fin de tâche)",  // fr
        "ध्वनि (कार्य पूरा होने पर झंकार)",  // hi
        "الصوت (نغمة عند اكتمال المهمة)",  // ar
        "Звук (сигнал о завершении задачи)"}},  // ru
    {"toggle.splitshowall", {
        "Show all split panes",  // en
        "분할 창 모두 표시",  // ko
        "แสดงบานหน้าต่างแยกทั้งหมด",  // th
        "すべての分割ペインを表示",  // ja
        "显示所有分屏窗格",  // zh
        "顯示所有分割窗格",  // zh-hant
        "Hiện tất cả các khung chia",  // vi
        "Tampilkan semua panel terpisah",  // id
        "Mostrar todos los paneles divididos",  // es
        "Mostrar todos os painéis divididos",  // pt
        "Alle geteilten Bereiche anzeigen",  // de
        "Afficher tous les volets partagés",  // fr
        "सभी विभाजित पैन दिखाएँ",  // hi
        "إظهار كل الأجزاء المقسّمة",  // ar
        "Показывать все разделённые панели"}},  // ru
    {"toggle.usageanalytics", {
        "Usage analytics (anonymous)",  // en
        "사용 통계 (익명)",  // ko
        "การวิเคราะห์การใช้งาน (ไม่ระบุตัวตน)",  // th
        "利用状況の分析(匿名)",  // ja
        "使用情况分析(匿名)",  // zh
        "使用情況分析(匿名)",  // zh-hant
        "Phân tích sử dụng (ẩn danh)",  // vi
        "Analitik penggunaan (anonim)",  // id
        "Análisis de uso (anónimo)",  // es
        "Análise de uso (anônima)",  // pt
        "Nutzungsanalyse (anonym)",  // de
        "Statistiques d’utilisation (anonymes)",  // fr
        "उपयोग विश्लेषण (गुमनाम)",  // hi
        "تحليلات الاستخدام (مجهولة الهوية)",  // ar
        "Аналитика использования (анонимно)"}},  // ru
    {"toast.copied", {
        "Copied",  // en
        "복사됨",  // ko
        "คัดลอกแล้ว",  // th
        "コピーしました",  // ja
        "已复制",  // zh
        "已複製",  // zh-hant
        "Đã sao chép",  // vi
        "Disalin",  // id
        "Copiado",  // es
        "Copiado",  // pt
        "Kopiert",  // de
        "Copié",  // fr
        "कॉपी हो गया",  // hi
        "تم النسخ",  // ar
        "Скопировано"}},  // ru
    {"common.close", {
        "Close",  // en
        "닫기",  // ko
        "ปิด",  // th
        "閉じる",  // ja
        "关闭",  // zh
        "關閉",  // zh-hant
        "Đóng",  // vi
        "Tutup",  // id
        "Cerrar",  // es
        "Fechar",  // pt
        "Schließen",  // de
        "Fermer",  // fr
        "बंद करें",  // hi
        "إغلاق",  // ar
        "Закрыть"}},  // ru
    {"common.cancel", {
        "Cancel",  // en
        "취소",  // ko
        "ยกเลิก",  // th
        "キャンセル",  // ja
        "取消",  // zh
        "取消",  // zh-hant
        "Hủy",  // vi
        "Batal",  // id
        "Cancelar",  // es
        "Cancelar",  // pt
        "Abbrechen",  // de
        "Annuler",  // fr
        "रद्द करें",  // hi
        "إلغاء",  // ar
        "Отмена"}},  // ru
    {"common.send", {
        "Send",  // en
        "보내기",  // ko
        "ส่ง",  // th
        "送信",  // ja
        "发送",  // zh
        "傳送",  // zh-hant
        "Gửi",  // vi
        "Kirim",  // id
        "Enviar",  // es
        "Enviar",  // pt
        "Senden",  // de
        "Envoyer",  // fr
        "भेजें",  // hi
        "إرسال",  // ar
        "Отправить"}},  // ru
    {"common.stop", {
        "Stop",  // en
        "중지",  // ko
        "หยุด",  // th
        "停止",  // ja
        "停止",  // zh
        "停止",  // zh-hant
        "Dừng",  // vi
        "Hentikan",  // id
        "Detener",  // es
        "Parar",  // pt
        "Stopp",  // de
        "Arrêter",  // fr
        "रोकें",  // hi
        "إيقاف",  // ar
        "Стоп"}},  // ru
    {"common.current", {
        "● Current",  // en
        "● 현재",  // ko
        "● ปัจจุบัน",  // th
        "● 現在",  // ja
        "● 当前",  // zh
        "● 目前",  // zh-hant
        "● Hiện tại",  // vi
        "● Saat ini",  // id
        "● Actual",  // es
        "● Atual",  // pt
        "● Aktuell",  // de
        "● Actuel",  // fr
        "● वर्तमान",  // hi
        "● الحالي",  // ar
        "● Текущий"}},  // ru
    {"common.copy", {
        "📋 Copy",  // en
        "📋 복사",  // ko
        "📋 คัดลอก",  // th
        "📋 コピー",  // ja
        "📋 复制",  // zh
        "📋 複製",  // zh-hant
        "📋 Sao chép",  // vi
        "📋 Salin",  // id
        "📋 Copiar",  // es
        "📋 Copiar",  // pt
        "📋 Kopieren",  // de
        "📋 Copier",  // fr
        "📋 कॉपी करें",  // hi
        "📋 نسخ",  // ar
        "📋 Копировать"}},  // ru
    {"common.no", {
        "No",  // en
        "아니요",  // ko
        "ไม่",  // th
        "いいえ",  // ja
        "否",  // zh
        "否",  // zh-hant
        "Không",  // vi
        "Tidak",  // id
        "No",  // es
        "Não",  // pt
        "Nein",  // de
        "Non",  // fr
        "नहीं",  // hi
        "لا",  // ar
        "Нет"}},  // ru
    {"common.later", {
        "Later",  // en
        "나중에",  // ko
        "ภายหลัง",  // th
        "後で",  // ja
        "稍后",  // zh
        "稍後",  // zh-hant
        "Để sau",  // vi
        "Nanti",  // id
        "Más tarde",  // es
        "Mais tarde",  // pt
        "Später",  // de
        "Plus tard",  // fr
        "बाद में",  // hi
        "لاحقًا",  // ar
        "Позже"}},  // ru
    {"common.generate", {
        "Generate",  // en
        "생성",  // ko
        "สร้าง",  // th
        "生成",  // ja
        "生成",  // zh
        "產生",  // zh-hant
        "Tạo",  // vi
        "Buat",  // id
        "Generar",  // es
        "Gerar",  // pt
        "Erzeugen",  // de
        "Générer",  // fr
        "बनाएँ",  // hi
        "إنشاء",  // ar
        "Создать"}},  // ru
    {"common.got_it", {
        "Got it",  // en
        "확인",  // ko
        "เข้าใจแล้ว",  // th
        "了解",  // ja
        "知道了",  // zh
        "知道了",  // zh-hant
        "Đã hiểu",  // vi
        "Mengerti",  // id
        "Entendido",  // es
        "Entendi",  // pt
        "Verstanden",  // de
        "Compris",  // fr
        "ठीक है",  // hi
        "فهمت",  // ar
        "Понятно"}},  // ru
    {"common.update", {
        "Update",  // en
        "업데이트",  // ko
        "อัปเดต",  // th
        "更新",  // ja
        "更新",  // zh
        "更新",  // zh-hant
        "Cập nhật",  // vi
        "Perbarui",  // id
        "Actualizar",  // es
        "Atualizar",  // pt
        "Aktualisieren",  // de
        "Mettre à jour",  // fr
        "अपडेट करें",  // hi
        "تحديث",  // ar
        "Обновить"}},  // ru
    {"nav.workspace", {
        "Workspace",  // en
        "워크스페이스",  // ko
        "พื้นที่ทำงาน",  // th
        "ワークスペース",  // ja
        "工作区",  // zh
        "工作區",  // zh-hant
        "Không gian làm việc",  // vi
        "Ruang kerja",  // id
        "Espacio de trabajo",  // es
        "Espaço de trabalho",  // pt
        "Arbeitsbereich",  // de
        "Espace de travail",  // fr
        "वर्कस्पेस",  // hi
        "مساحة العمل",  // ar
        "Рабочая область"}},  // ru
    {"nav.workbench", {
        "Workbench",  // en
        "워크벤치",  // ko
        "เวิร์กเบนช์",  // th
        "ワークベンチ",  // ja
        "工作台",  // zh
        "工作台",  // zh-hant
        "Bàn làm việc",  // vi
        "Meja kerja",  // id
        "Banco de trabajo",  // es
        "Bancada",  // pt
        "Werkbank",  // de
        "Établi",  // fr
        "वर्कबेंच",  // hi
        "منضدة العمل",  // ar
        "Верстак"}},  // ru
    {"composer.placeholder", {
        "Ask anything…",  // en
        "무엇이든 물어보세요…",  // ko
        "ถามอะไรก็ได้…",  // th
        "何でも聞いてください…",  // ja
        "随便问点什么…",  // zh
        "隨便問點什麼…",  // zh-hant
        "Hỏi bất cứ điều gì…",  // vi
        "Tanyakan apa saja…",  // id
        "Pregunta lo que quieras…",  // es
        "Pergunte qualquer coisa…",  // pt
        "Frag einfach…",  // de
        "Posez votre question…",  // fr
        "कुछ भी पूछें…",  // hi
        "اسأل عن أي شيء…",  // ar
        "Спросите что угодно…"}},  // ru
    {"palette.search", {
        "Search commands…",  // en
        "명령 검색…",  // ko
        "ค้นหาคำสั่ง…",  // th
        "コマンドを検索…",  // ja
        "搜索命令…",  // zh
        "搜尋指令…",  // zh-hant
        "Tìm lệnh…",  // vi
        "Cari perintah…",  // id
        "Buscar comandos…",  // es
        "Pesquisar comandos…",  // pt
        "Befehle suchen…",  // de
        "Rechercher une commande…",  // fr
        "कमांड खोजें…",  // hi
        "البحث عن الأوامر…",  // ar
        "Поиск команд…"}},  // ru
    {"palette.new_session.title", {
        "New session",  // en
        "새 세션",  // ko
        "เซสชันใหม่",  // th
        "新しいセッション",  // ja
        "新建会话",  // zh
        "新增工作階段",  // zh-hant
        "Phiên mới",  // vi
        "Sesi baru",  // id
        "Nueva sesión",  // es
        "Nova sessão",  // pt
        "Neue Sitzung",  // de
        "Nouvelle session",  // fr
        "नया सत्र",  // hi
        "جلسة جديدة",  // ar
        "Новый сеанс"}},  // ru
    {"palette.new_session.hint", {
        "Create a session in the current project",  // en
        "현재 프로젝트에 세션 만들기",  // ko
        "สร้างเซสชันในโปรเจกต์ปัจจุบัน",  // th
        "現在のプロジェクトにセッションを作成",  // ja
        "在当前项目中创建会话",  // zh
        "在目前的專案中建立工作階段",  // zh-hant
        "Tạo phiên trong dự án hiện tại",  // vi
        "Buat sesi di proyek saat ini",  // id
        "Crear una sesión en el proyecto actual",  // es
        "Criar uma sessão no projeto atual",  // pt
        "Sitzung im aktuellen Projekt anlegen",  // de
        "Créer une session dans le projet actuel",  // fr
        "वर्तमान प्रोजेक्ट में सत्र बनाएँ",  // hi
        "إنشاء جلسة في المشروع الحالي",  // ar
        "Создать сеанс в текущем проекте"}},  // ru
    {"palette.open_project.title", {
        "Open project",  // en
        "프로젝트 열기",  // ko
        "เปิดโปรเจกต์",  // th
        "プロジェクトを開く",  // ja
        "打开项目",  // zh
        "開啟專案",  // zh-hant
        "Mở dự án",  // vi
        "Buka proyek",  // id
        "Abrir proyecto",  // es
        "Abrir projeto",  // pt
        "Projekt öffnen",  // de
        "Ouvrir un projet",  // fr
        "प्रोजेक्ट खोलें",  // hi
        "فتح مشروع",  // ar
        "Открыть проект"}},  // ru
    {"palette.open_project.hint", {
        "Choose a folder",  // en
        "폴더 선택",  // ko
        "เลือกโฟลเดอร์",  // th
        "フォルダーを選択",  // ja
        "选择文件夹",  // zh
        "選擇資料夾",  // zh-hant
        "Chọn thư mục",  // vi
        "Pilih folder",  // id
        "Elegir una carpeta",  // es
        "Escolher uma pasta",  // pt
        "Ordner wählen",  // de
        "Choisir un dossier",  // fr
        "फ़ोल्डर चुनें",  // hi
        "اختر مجلدًا",  // ar
        "Выбрать папку"}},  // ru
    {"palette.toggle_terminal.title", {
        "Toggle terminal",  // en
        "터미널 전환",  // ko
        "เปิด/ปิดเทอร์มินัล",  // th
        "ターミナルの表示切替",  // ja
        "切换终端",  // zh
        "切換終端機",  // zh-hant
        "Bật/tắt terminal",  // vi
        "Buka/tutup terminal",  // id
        "Mostrar u ocultar terminal",  // es
        "Alternar terminal",  // pt
        "Terminal ein/aus",  // de
        "Afficher/masquer le terminal",  // fr
        "टर्मिनल टॉगल करें",  // hi
        "إظهار/إخفاء الطرفية",  // ar
        "Показать/скрыть терминал"}},  // ru
    {"palette.toggle_terminal.hint", {
        "Bottom terminal panel",  // en
        "하단 터미널 패널",  // ko
        "แผงเทอร์มินัลด้านล่าง",  // th
        "下部のターミナルパネル",  // ja
        "底部终端面板",  // zh
        "底部終端機面板",  // zh-hant
        "Bảng terminal phía dưới",  // vi
        "Panel terminal bawah",  // id
        "Panel de terminal inferior",  // es
        "Painel de terminal inferior",  // pt
        "Unteres Terminalfenster",  // de
        "Panneau de terminal du bas",  // fr
        "नीचे का टर्मिनल पैनल",  // hi
        "لوحة الطرفية السفلية",  // ar
        "Нижняя панель терминала"}},  // ru
    {"palette.toggle_side.title", {
        "Toggle side panel",  // en
        "사이드 패널 전환",  // ko
        "เปิด/ปิดแผงด้านข้าง",  // th
        "サイドパネルの表示切替",  // ja
        "切换侧边面板",  // zh
        "切換側邊面板",  // zh-hant
        "Bật/tắt bảng bên",  // vi
        "Buka/tutup panel samping",  // id
        "Mostrar u ocultar panel lateral",  // es
        "Alternar painel lateral",  // pt
        "Seitenleiste ein/aus",  // de
        "Afficher/masquer le panneau latéral",  // fr
        "साइड पैनल टॉगल करें",  // hi
        "إظهار/إخفاء اللوحة الجانبية",  // ar
        "Показать/скрыть боковую панель"}},  // ru
    {"palette.toggle_side.hint", {
        "Files / Review / Todo",  // en
        "파일 / 리뷰 / 할 일",  // ko
        "ไฟล์ / รีวิว / สิ่งที่ต้องทำ",  // th
        "ファイル / レビュー / ToDo",  // ja
        "文件 / 审查 / 待办",  // zh
        "檔案 / 審閱 / 待辦",  // zh-hant
        "Tệp / Xem xét / Việc cần làm",  // vi
        "Berkas / Tinjauan / Tugas",  // id
        "Archivos / Revisión / Tareas",  // es
        "Arquivos / Revisão / Tarefas",  // pt
        "Dateien / Review / Aufgaben",  // de
        "Fichiers / Revue / Tâches",  // fr
        "फ़ाइलें / समीक्षा / कार्य सूची",  // hi
        "الملفات / المراجعة / المهام",  // ar
        "Файлы / Ревью / Задачи"}},  // ru
    {"palette.review.title", {
        "Review changes",  // en
        "변경 사항 리뷰",  // ko
        "รีวิวการเปลี่ยนแปลง",  // th
        "変更をレビュー",  // ja
        "审查更改",  // zh
        "審閱變更",  // zh-hant
        "Xem xét thay đổi",  // vi
        "Tinjau perubahan",  // id
        "Revisar cambios",  // es
        "Revisar alterações",  // pt
        "Änderungen prüfen",  // de
        "Examiner les modifications",  // fr
        "बदलावों की समीक्षा करें",  // hi
        "مراجعة التغييرات",  // ar
        "Просмотреть изменения"}},  // ru
    {"palette.review.hint", {
        "git diff",  // en
        "git diff",  // ko
        "git diff",  // th
        "git diff",  // ja
        "git diff",  // zh
        "git diff",  // zh-hant
        "git diff",  // vi
        "git diff",  // id
        "git diff",  // es
        "git diff",  // pt
        "git diff",  // de
        "git diff",  // fr
        "git diff",  // hi
        "git diff",  // ar
        "git diff"}},  // ru
    {"palette.settings.title", {
        "Open settings",  // en
        "설정 열기",  // ko
        "เปิดการตั้งค่า",  // th
        "設定を開く",  // ja
        "打开设置",  // zh
        "開啟設定",  // zh-hant
        "Mở cài đặt",  // vi
        "Buka pengaturan",  // id
        "Abrir ajustes",  // es
        "Abrir configurações",  // pt
        "Einstellungen öffnen",  // de
        "Ouvrir les paramètres",  // fr
        "सेटिंग्स खोलें",  // hi
        "فتح الإعدادات",  // ar
        "Открыть настройки"}},  // ru
    {"palette.settings.hint", {
        "Preferences",  // en
        "환경설정",  // ko
        "การกำหนดลักษณะ",  // th
        "環境設定",  // ja
        "偏好设置",  // zh
        "偏好設定",  // zh-hant
        "Tùy chọn",  // vi
        "Preferensi",  // id
        "Preferencias",  // es
        "Preferências",  // pt
        "Präferenzen",  // de
        "Préférences",  // fr
        "प्राथमिकताएँ",  // hi
        "التفضيلات",  // ar
        "Параметры"}},  // ru
    {"palette.fork.title", {
        "Fork session",  // en
        "세션 포크",  // ko
        "แยกเซสชัน",  // th
        "セッションをフォーク",  // ja
        "分叉会话",  // zh
        "分岔工作階段",  // zh-hant
        "Tách phiên",  // vi
        "Cabangkan sesi",  // id
        "Bifurcar sesión",  // es
        "Bifurcar sessão",  // pt
        "Sitzung abzweigen",  // de
        "Dupliquer la session",  // fr
        "सत्र फ़ोर्क करें",  // hi
        "تفريع الجلسة",  // ar
        "Ответвить сеанс"}},  // ru
    {"palette.fork.hint", {
        "Duplicate the current session",  // en
        "현재 세션 복제",  // ko
        "ทำสำเนาเซสชันปัจจุบัน",  // th
        "現在のセッションを複製",  // ja
        "复制当前会话",  // zh
        "複製目前的工作階段",  // zh-hant
        "Nhân bản phiên hiện tại",  // vi
        "Duplikasi sesi saat ini",  // id
        "Duplicar la sesión actual",  // es
        "Duplicar a sessão atual",  // pt
        "Aktuelle Sitzung duplizieren",  // de
        "Dupliquer la session actuelle",  // fr
        "वर्तमान सत्र की प्रतिलिपि बनाएँ",  // hi
        "تكرار الجلسة الحالية",  // ar
        "Дублировать текущий сеанс"}},  // ru
    {"search.placeholder", {
        "Search conversation…",  // en
        "대화 검색…",  // ko
        "ค้นหาในบทสนทนา…",  // th
        "会話を検索…",  // ja
        "搜索对话…",  // zh
        "搜尋對話…",  // zh-hant
        "Tìm trong cuộc trò chuyện…",  // vi
        "Cari percakapan…",  // id
        "Buscar en la conversación…",  // es
        "Pesquisar na conversa…",  // pt
        "Unterhaltung durchsuchen…",  // de
        "Rechercher dans la conversation…",  // fr
        "बातचीत में खोजें…",  // hi
        "البحث في المحادثة…",  // ar
        "Поиск по беседе…"}},  // ru
    {"search.placeholder.term", {
        "Search terminal…",  // en
        "터미널 검색…",  // ko
        "ค้นหาในเทอร์มินัล…",  // th
        "ターミナルを検索…",  // ja
        "搜索终端…",  // zh
        "搜尋終端機…",  // zh-hant
        "Tìm trong terminal…",  // vi
        "Cari di terminal…",  // id
        "Buscar en la terminal…",  // es
        "Pesquisar no terminal…",  // pt
        "Terminal durchsuchen…",  // de
        "Rechercher dans le terminal…",  // fr
        "टर्मिनल में खोजें…",  // hi
        "البحث في الطرفية…",  // ar
        "Поиск в терминале…"}},  // ru
    {"search.none", {
        "No results",  // en
        "결과 없음",  // ko
        "ไม่พบผลลัพธ์",  // th
        "結果なし",  // ja
        "无结果",  // zh
        "沒有結果",  // zh-hant
        "Không có kết quả",  // vi
        "Tidak ada hasil",  // id
        "Sin resultados",  // es
        "Nenhum resultado",  // pt
        "Keine Treffer",  // de
        "Aucun résultat",  // fr
        "कोई परिणाम नहीं",  // hi
        "لا توجد نتائج",  // ar
        "Ничего не найдено"}},  // ru
    {"filepicker.placeholder", {
        "Open file…",  // en
        "파일 열기…",  // ko
        "เปิดไฟล์…",  // th
        "ファイルを開く…",  // ja
        "打开文件…",  // zh
        "開啟檔案…",  // zh-hant
        "Mở tệp…",  // vi
        "Buka berkas…",  // id
        "Abrir archivo…",  // es
        "Abrir arquivo…",  // pt
        "Datei öffnen…",  // de
        "Ouvrir un fichier…",  // fr
        "फ़ाइल खोलें…",  // hi
        "فتح ملف…",  // ar
        "Открыть файл…"}},  // ru
    {"status.sessions", {
        "Sessions",  // en
        "세션",  // ko
        "เซสชัน",  // th
        "セッション",  // ja
        "会话",  // zh
        "工作階段",  // zh-hant
        "Phiên",  // vi
        "Sesi",  // id
        "Sesiones",  // es
        "Sessões",  // pt
        "Sitzungen",  // de
        "Sessions",  // fr
        "सत्र",  // hi
        "الجلسات",  // ar
        "Сеансы"}},  // ru
    {"status.internet", {
        "Internet",  // en
        "인터넷",  // ko
        "อินเทอร์เน็ต",  // th
        "インターネット",  // ja
        "网络",  // zh
        "網路",  // zh-hant
        "Internet",  // vi
        "Internet",  // id
        "Internet",  // es
        "Internet",  // pt
        "Internet",  // de
        "Internet",  // fr
        "इंटरनेट",  // hi
        "الإنترنت",  // ar
        "Интернет"}},  // ru
    {"status.internet.wait", {
        "Internet…",  // en
        "인터넷…",  // ko
        "อินเทอร์เน็ต…",  // th
        "インターネット…",  // ja
        "网络…",  // zh
        "網路…",  // zh-hant
        "Internet…",  // vi
        "Internet…",  // id
        "Internet…",  // es
        "Internet…",  // pt
        "Internet…",  // de
        "Internet…",  // fr
        "इंटरनेट…",  // hi
        "الإنترنت…",  // ar
        "Интернет…"}},  // ru
    {"status.server", {
        "Server",  // en
        "서버",  // ko
        "เซิร์ฟเวอร์",  // th
        "サーバー",  // ja
        "服务器",  // zh
        "伺服器",  // zh-hant
        "Máy chủ",  // vi
        "Server",  // id
        "Servidor",  // es
        "Servidor",  // pt
        "Server",  // de
        "Serveur",  // fr
        "सर्वर",  // hi
        "الخادم",  // ar
        "Сервер"}},  // ru
    {"status.server.down", {
        "Server down",  // en
        "서버 중단",  // ko
        "เซิร์ฟเวอร์ล่ม",  // th
        "サーバー停止中",  // ja
        "服务器故障",  // zh
        "伺服器故障",  // zh-hant
        "Máy chủ không hoạt động",  // vi
        "Server mati",  // id
        "Servidor caído",  // es
        "Servidor fora do ar",  // pt
        "Server nicht erreichbar",  // de
        "Serveur indisponible",  // fr
        "सर्वर बंद है",  // hi
        "الخادم متوقف",  // ar
        "Сервер недоступен"}},  // ru
    {"status.server.wait", {
        "Server…",  // en
        "서버…",  // ko
        "เซิร์ฟเวอร์…",  // th
        "サーバー…",  // ja
        "服务器…",  // zh
        "伺服器…",  // zh-hant
        "Máy chủ…",  // vi
        "Server…",  // id
        "Servidor…",  // es
        "Servidor…",  // pt
        "Server…",  // de
        "Serveur…",  // fr
        "सर्वर…",  // hi
        "الخادم…",  // ar
        "Сервер…"}},  // ru
    {"status.offline", {
        "Offline",  // en
        "오프라인",  // ko
        "ออฟไลน์",  // th
        "オフライン",  // ja
        "离线",  // zh
        "離線",  // zh-hant
        "Ngoại tuyến",  // vi
        "Luring",  // id
        "Sin conexión",  // es
        "Off-line",  // pt
        "Offline",  // de
        "Hors ligne",  // fr
        "ऑफ़लाइन",  // hi
        "غير متصل",  // ar
        "Нет сети"}},  // ru
    {"status.responding", {
        "{v} responding",  // en
        "{v} 응답 중",  // ko
        "{v} กำลังตอบ",  // th
        "{v} が応答中",  // ja
        "{v} 正在回复",  // zh
        "{v} 正在回覆",  // zh-hant
        "{v} đang trả lời",  // vi
        "{v} sedang merespons",  // id
        "{v} respondiendo",  // es
        "{v} respondendo",  // pt
        "{v} antwortet",  // de
        "{v} répond",  // fr
        "{v} जवाब दे रहा है",  // hi
        "{v} يرد الآن",  // ar
        "{v} отвечает"}},  // ru
    {"status.responding_many", {
        "{v} responding ×{n}",  // en
        "{v} 응답 중 ×{n}",  // ko
        "{v} กำลังตอบ ×{n}",  // th
        "{v} が応答中 ×{n}",  // ja
        "{v} 正在回复 ×{n}",  // zh
        "{v} 正在回覆 ×{n}",  // zh-hant
        "{v} đang trả lời ×{n}",  // vi
        "{v} sedang merespons ×{n}",  // id
        "{v} respondiendo ×{n}",  // es
        "{v} respondendo ×{n}",  // pt
        "{v} antwortet ×{n}",  // de
        "{v} répond ×{n}",  // fr
        "{v} जवाब दे रहा है ×{n}",  // hi
        "{v} يرد الآن ×{n}",  // ar
        "{v} отвечает ×{n}"}},  // ru
    {"login.cta", {
        "Sign in / Sign up",  // en
        "로그인 / 가입",  // ko
        "ลงชื่อเข้าใช้ / สมัครสมาชิก",  // th
        "サインイン / 新規登録",  // ja
        "登录 / 注册",  // zh
        "登入 / 註冊",  // zh-hant
        "Đăng nhập / Đăng ký",  // vi
        "Masuk / Daftar",  // id
        "Iniciar sesión / Registrarse",  // es
        "Entrar / Cadastrar-se",  // pt
        "Anmelden / Registrieren",  // de
        "Se connecter / S’inscrire",  // fr
        "साइन इन / साइन अप",  // hi
        "تسجيل الدخول / إنشاء حساب",  // ar
        "Войти / Зарегистрироваться"}},  // ru
    {"login.signin", {
        "Sign in",  // en
        "로그인",  // ko
        "ลงชื่อเข้าใช้",  // th
        "サインイン",  // ja
        "登录",  // zh
        "登入",  // zh-hant
        "Đăng nhập",  // vi
        "Masuk",  // id
        "Iniciar sesión",  // es
        "Entrar",  // pt
        "Anmelden",  // de
        "Se connecter",  // fr
        "साइन इन करें",  // hi
        "تسجيل الدخول",  // ar
        "Войти"}},  // ru
    {"login.sub", {
        "Sign in to use the coding agent",  // en
        "코딩 에이전트를 사용하려면 로그인하세요",  // ko
        "ลงชื่อเข้าใช้เพื่อใช้เอเจนต์เขียนโค้ด",  // th
        "コーディングエージェントを使うにはサインインしてください",  // ja
        "登录后即可使用编程助手",  // zh
        "登入後即可使用程式設計助理",  // zh-hant
        "Đăng nhập để dùng tác nhân lập trình",  // vi
        "Masuk untuk memakai agen pemrograman",  // id
        "Inicia sesión para usar el agente de programación",  // es
        "Entre para usar o agente de programação",  // pt
        "Melde dich an, um den Coding-Agenten zu nutzen",  // de
        "Connectez-vous pour utiliser l’agent de code",  // fr
        "कोडिंग एजेंट इस्तेमाल करने के लिए साइन इन करें",  // hi
        "سجّل الدخول لاستخدام وكيل البرمجة",  // ar
        "Войдите, чтобы пользоваться агентом для программирования"}},  // ru
    {"login.approve_code", {
        "Approve the code below in your browser",  // en
        "브라우저에서 아래 코드를 승인하세요",  // ko
        "อนุมัติรหัสด้านล่างในเบราว์เซอร์ของคุณ",  // th
        "ブラウザーで下のコードを承認してください",  // ja
        "请在浏览器中批准下方的代码",  // zh
        "請在瀏覽器中核准下方的代碼",  // zh-hant
        "Hãy phê duyệt mã bên dưới trong trình duyệt",  // vi
        "Setujui kode di bawah ini di peramban Anda",  // id
        "Aprueba el código de abajo en tu navegador",  // es
        "Aprove o código abaixo no seu navegador",  // pt
        "Bestätige den Code unten in deinem Browser",  // de
        "Approuvez le code ci-dessous dans votre navigateur",  // fr
        "नीचे दिए गए कोड को अपने ब्राउज़र में स्वीकृत करें",  // hi
        "وافق على الرمز أدناه في متصفحك",  // ar
        "Подтвердите код ниже в браузере"}},  // ru
    {"login.reopen", {
        "Reopen approval page",  // en
        "승인 페이지 다시 열기",  // ko
        "เปิดหน้าอนุมัติอีกครั้ง",  // th
        "承認ページを再度開く",  // ja
        "重新打开批准页面",  // zh
        "重新開啟核准頁面",  // zh-hant
        "Mở lại trang phê duyệt",  // vi
        "Buka lagi halaman persetujuan",  // id
        "Volver a abrir la página de aprobación",  // es
        "Reabrir a página de aprovação",  // pt
        "Bestätigungsseite erneut öffnen",  // de
        "Rouvrir la page d’approbation",  // fr
        "स्वीकृति पेज फिर से खोलें",  // hi
        "إعادة فتح صفحة الموافقة",  // ar
        "Снова открыть страницу подтверждения"}},  // ru
    {"login.required", {
        "🔐 {p} sign-in required — sign in below.",  // en
        "🔐 {p} 로그인이 필요합니다 — 아래에서 로그인하세요.",  // ko
        "🔐 ต้องลงชื่อเข้าใช้ {p} — ลงชื่อเข้าใช้ด้านล่าง",  // th
        "🔐 {p} へのサインインが必要です — 下からサインインしてください。",  // ja
        "🔐 需要登录 {p} — 请在下方登录。",  // zh
        "🔐 需要登入 {p} — 請在下方登入。",  // zh-hant
        "🔐 Cần đăng nhập {p} — hãy đăng nhập bên dưới.",  // vi
        "🔐 Perlu masuk ke {p} — masuk di bawah.",  // id
        "🔐 Hay que iniciar sesión en {p}: hazlo abajo.",  // es
        "🔐 É preciso entrar no {p} — entre abaixo.",  // pt
        "🔐 Anmeldung bei {p} nötig — melde dich unten an.",  // de
        "🔐 Connexion à {p} requise — connectez-vous ci-dessous.",  // fr
        "🔐 {p} में साइन इन ज़रूरी है — नीचे साइन इन करें।",  // hi
        "🔐 يلزم تسجيل الدخول إلى {p} — سجّل الدخول أدناه.",  // ar
        "🔐 Нужно войти в {p} — войдите ниже."}},  // ru
    {"perm.acceptEdits", {
        "🟢 Auto-edit",  // en
        "🟢 자동 편집",  // ko
        "🟢 แก้ไขอัตโนมัติ",  // th
        "🟢 自動編集",  // ja
        "🟢 自动编辑",  // zh
        "🟢 自動編輯",  // zh-hant
        "🟢 Tự động sửa",  // vi
        "🟢 Edit otomatis",  // id
        "🟢 Edición automática",  // es
        "🟢 Edição automática",  // pt
        "🟢 Auto-Bearbeitung",  // de
        "🟢 Modification auto",  // fr
        "🟢 स्वतः संपादन",  // hi
        "🟢 تعديل تلقائي",  // ar
        "🟢 Автоправка"}},  // ru
    {"perm.plan", {
        "🟡 Plan",  // en
        "🟡 계획",  // ko
        "🟡 วางแผน",  // th
        "🟡 プラン",  // ja
        "🟡 计划",  // zh
        "🟡 規劃",  // zh-hant
        "🟡 Lập kế hoạch",  // vi
        "🟡 Rencana",  // id
        "🟡 Plan",  // es
        "🟡 Plano",  // pt
        "🟡 Planen",  // de
        "🟡 Plan",  // fr
        "🟡 योजना",  // hi
        "🟡 تخطيط",  // ar
        "🟡 План"}},  // ru
    {"perm.bypass", {
        "🔴 Allow all",  // en
        "🔴 모두 허용",  // ko
        "🔴 อนุญาตทั้งหมด",  // th
        "🔴 すべて許可",  // ja
        "🔴 全部允许",  // zh
        "🔴 全部允許",  // zh-hant
        "🔴 Cho phép tất cả",  // vi
        "🔴 Izinkan semua",  // id
        "🔴 Permitir todo",  // es
        "🔴 Permitir tudo",  // pt
        "🔴 Alles erlauben",  // de
        "🔴 Tout autoriser",  // fr
        "🔴 सब की अनुमति",  // hi
        "🔴 السماح بالكل",  // ar
        "🔴 Разрешить всё"}},  // ru
    {"perm.dock_prompt", {
        "The agent is requesting permission to run a command",  // en
        "에이전트가 명령 실행 권한을 요청하고 있습니다",  // ko
        "เอเจนต์กำลังขออนุญาตเรียกใช้คำสั่ง",  // th
        "エージェントがコマンド実行の許可を求めています",  // ja
        "助手正在请求运行命令的权限",  // zh
        "助理正在請求執行指令的權限",  // zh-hant
        "Tác nhân đang xin quyền chạy một lệnh",  // vi
        "Agen meminta izin untuk menjalankan perintah",  // id
        "El agente pide permiso para ejecutar un comando",  // es
        "O agente está pedindo permissão para executar um comando",  // pt
        "Der Agent bittet um Erlaubnis, einen Befehl auszuführen",  // de
        "L’agent demande l’autorisation d’exécuter une commande",  // fr
        "एजेंट एक कमांड चलाने की अनुमति माँग रहा है",  // hi
        "يطلب الوكيل إذنًا لتشغيل أمر",  // ar
        "Агент запрашивает разрешение на запуск команды"}},  // ru
    {"perm.approve", {
        "Approve",  // en
        "승인",  // ko
        "อนุมัติ",  // th
        "承認",  // ja
        "批准",  // zh
        "核准",  // zh-hant
        "Phê duyệt",  // vi
        "Setujui",  // id
        "Aprobar",  // es
        "Aprovar",  // pt
        "Zulassen",  // de
        "Approuver",  // fr
        "स्वीकृत करें",  // hi
        "موافقة",  // ar
        "Разрешить"}},  // ru
    {"perm.deny", {
        "Deny",  // en
        "거부",  // ko
        "ปฏิเสธ",  // th
        "拒否",  // ja
        "拒绝",  // zh
        "拒絕",  // zh-hant
        "Từ chối",  // vi
        "Tolak",  // id
        "Denegar",  // es
        "Negar",  // pt
        "Ablehnen",  // de
        "Refuser",  // fr
        "अस्वीकार करें",  // hi
        "رفض",  // ar
        "Запретить"}},  // ru
    {"perm.request", {
        "🔧 {p} wants to run '{t}' — allow?",  // en
        "🔧 {p}가 '{t}' 실행을 요청했습니다 — 허용할까요?",  // ko
        "🔧 {p} ต้องการเรียกใช้ '{t}' — อนุญาตไหม?",  // th
        "🔧 {p} が「{t}」の実行を求めています — 許可しますか?",  // ja
        "🔧 {p} 想要运行“{t}”— 允许吗?",  // zh
        "🔧 {p} 想要執行「{t}」— 允許嗎?",  // zh-hant
        "🔧 {p} muốn chạy '{t}' — cho phép?",  // vi
        "🔧 {p} ingin menjalankan '{t}' — izinkan?",  // id
        "🔧 {p} quiere ejecutar '{t}': ¿permitir?",  // es
        "🔧 {p} quer executar '{t}' — permitir?",  // pt
        "🔧 {p} möchte '{t}' ausführen — erlauben?",  // de
        "🔧 {p} veut exécuter « {t} » — autoriser ?",  // fr
        "🔧 {p} '{t}' चलाना चाहता है — अनुमति दें?",  // hi
        "🔧 يريد {p} تشغيل '{t}' — هل تسمح؟",  // ar
        "🔧 {p} хочет выполнить «{t}» — разрешить?"}},  // ru
    {"perm.rerun.notice", {
        "Permission changed ({v}) — not applied to this turn",  // en
        "권한 변경됨({v}) — 현재 턴엔 미적용",  // ko
        "เปลี่ยนสิทธิ์แล้ว ({v}) — ไม่มีผลกับรอบนี้",  // th
        "権限を変更しました({v})— このターンには適用されません",  // ja
        "权限已更改({v})— 不适用于本轮",  // zh
        "權限已變更({v})— 不適用於本輪",  // zh-hant
        "Đã đổi quyền ({v}) — không áp dụng cho lượt này",  // vi
        "Izin diubah ({v}) — tidak berlaku untuk giliran ini",  // id
        "Permiso cambiado ({v}): no se aplica a este turno",  // es
        "Permissão alterada ({v}) — não vale para este turno",  // pt
        "Berechtigung geändert ({v}) — gilt nicht für diesen Durchgang",  // de
        "Autorisation modifiée ({v}) — non appliquée à ce tour",  // fr
        "अनुमति बदली गई ({v}) — इस टर्न पर लागू नहीं",  // hi
        "تغيّر الإذن ({v}) — لا ينطبق على هذه الجولة",  // ar
        "Разрешение изменено ({v}) — к этому ходу не применяется"}},  // ru
    {"perm.rerun.action", {
        "🔄 Stop and rerun",  // en
        "🔄 중단하고 다시 실행",  // ko
        "🔄 หยุดแล้วเรียกใช้ใหม่",  // th
        "🔄 停止して再実行",  // ja
        "🔄 停止并重新运行",  // zh
        "🔄 停止並重新執行",  // zh-hant
        "🔄 Dừng và chạy lại",  // vi
        "🔄 Hentikan dan jalankan ulang",  // id
        "🔄 Detener y volver a ejecutar",  // es
        "🔄 Parar e executar de novo",  // pt
        "🔄 Stoppen und neu starten",  // de
        "🔄 Arrêter et relancer",  // fr
        "🔄 रोकें और फिर से चलाएँ",  // hi
        "🔄 إيقاف وإعادة التشغيل",  // ar
        "🔄 Остановить и перезапустить"}},  // ru
    {"account.signed_in", {
        "Signed in",  // en
        "로그인됨",  // ko
        "ลงชื่อเข้าใช้แล้ว",  // th
        "サインイン済み",  // ja
        "已登录",  // zh
        "已登入",  // zh-hant
        "Đã đăng nhập",  // vi
        "Sudah masuk",  // id
        "Sesión iniciada",  // es
        "Sessão iniciada",  // pt
        "Angemeldet",  // de
        "Connecté",  // fr
        "साइन इन है",  // hi
        "تم تسجيل الدخول",  // ar
        "Вход выполнен"}},  // ru
    {"workspace.todo", {
        "To-Do",  // en
        "할 일",  // ko
        "สิ่งที่ต้องทำ",  // th
        "ToDo",  // ja
        "待办",  // zh
        "待辦",  // zh-hant
        "Việc cần làm",  // vi
        "Tugas",  // id
        "Tareas",  // es
        "Tarefas",  // pt
        "Aufgaben",  // de
        "Tâches",  // fr
        "कार्य सूची",  // hi
        "المهام",  // ar
        "Задачи"}},  // ru
    {"workspace.kanban", {
        "Kanban",  // en
        "칸반",  // ko
        "คัมบัง",  // th
        "カンバン",  // ja
        "看板",  // zh
        "看板",  // zh-hant
        "Kanban",  // vi
        "Kanban",  // id
        "Kanban",  // es
        "Kanban",  // pt
        "Kanban",  // de
        "Kanban",  // fr
        "कानबान",  // hi
        "كانبان",  // ar
        "Канбан"}},  // ru
    {"workspace.calendar", {
        "Calendar",  // en
        "캘린더",  // ko
        "ปฏิทิน",  // th
        "カレンダー",  // ja
        "日历",  // zh
        "行事曆",  // zh-hant
        "Lịch",  // vi
        "Kalender",  // id
        "Calendario",  // es
        "Calendário",  // pt
        "Kalender",  // de
        "Calendrier",  // fr
        "कैलेंडर",  // hi
        "التقويم",  // ar
        "Календарь"}},  // ru
    {"workspace.todo.desc", {
        "Checklist with due dates",  // en
        "마감일이 있는 체크리스트",  // ko
        "รายการตรวจสอบพร้อมวันครบกำหนด",  // th
        "期限付きのチェックリスト",  // ja
        "带截止日期的清单",  // zh
        "附截止日期的檢查清單",  // zh-hant
        "Danh sách kiểm tra có hạn chót",  // vi
        "Daftar periksa dengan tenggat",  // id
        "Lista de tareas con fechas límite",  // es
        "Lista de tarefas com prazos",  // pt
        "Checkliste mit Fälligkeitsdaten",  // de
        "Liste de tâches avec échéances",  // fr
        "नियत तारीखों वाली चेकलिस्ट",  // hi
        "قائمة مهام بمواعيد استحقاق",  // ar
        "Список дел со сроками"}},  // ru
    {"workspace.kanban.desc", {
        "Drag cards across columns",  // en
        "카드를 열 사이로 드래그",  // ko
        "ลากการ์ดข้ามคอลัมน์",  // th
        "カードを列の間でドラッグ",  // ja
        "在列之间拖动卡片",  // zh
        "在欄之間拖曳卡片",  // zh-hant
        "Kéo thẻ qua các cột",  // vi
        "Seret kartu antarkolom",  // id
        "Arrastra tarjetas entre columnas",  // es
        "Arraste cartões entre colunas",  // pt
        "Karten zwischen Spalten ziehen",  // de
        "Faites glisser les cartes entre les colonnes",  // fr
        "कार्डों को कॉलम के बीच खींचें",  // hi
        "اسحب البطاقات بين الأعمدة",  // ar
        "Перетаскивайте карточки между колонками"}},  // ru
    {"workspace.calendar.desc", {
        "Events by date",  // en
        "날짜별 일정",  // ko
        "กิจกรรมตามวันที่",  // th
        "日付ごとの予定",  // ja
        "按日期排列的事件",  // zh
        "依日期排列的活動",  // zh-hant
        "Sự kiện theo ngày",  // vi
        "Acara menurut tanggal",  // id
        "Eventos por fecha",  // es
        "Eventos por data",  // pt
        "Termine nach Datum",  // de
        "Événements par date",  // fr
        "तारीख के अनुसार इवेंट",  // hi
        "الأحداث حسب التاريخ",  // ar
        "События по датам"}},  // ru
    {"workspace.dashboard.desc", {
        "Live project ops dashboard (revenue/users) — agent-built",  // en
        "실시간 프로젝트 운영 대시보드(매출/사용자) — 에이전트가 제작",  // ko
        "แดชบอร์ดการดำเนินงานโปรเจกต์แบบสด (รายได้/ผู้ใช้) — สร้างโดยเอเจนต์",  // th
        "プロジェクト運用のライブダッシュボード(売上/ユーザー)— エージェントが作成",  // ja
        "实时项目运营仪表板(收入/用户)— 由助手构建",  // zh
        "即時專案營運儀表板(營收/使用者)— 由助理建置",  // zh-hant
        "Bảng điều khiển vận hành dự án trực tiếp (doanh thu/người dùng) — do tác nhân xây dựng",  // vi
        "Dasbor operasional proyek langsung (pendapatan/pengguna) — dibuat oleh agen",  // id
        "Panel en vivo de operaciones del proyecto (ingresos/usuarios), creado por el agente",  // es
        "Painel ao vivo de operações do projeto (receita/usuários) — criado pelo agente",  // pt
        "Live-Dashboard für den Projektbetrieb (Umsatz/Nutzer) — vom Agenten gebaut",  // de
        "Tableau de bord en direct du projet (revenus/utilisateurs) — construit par l’agent",  // fr
        "लाइव प्रोजेक्ट संचालन डैशबोर्ड (राजस्व/उपयोगकर्ता) — एजेंट द्वारा बनाया गया",  // hi
        "لوحة معلومات حية لعمليات المشروع (الإيرادات/المستخدمون) — يبنيها الوكيل",  // ar
        "Живая панель показателей проекта (выручка/пользователи) — её строит агент"}},  // ru
    {"workspace.dashboard", {
        "Dashboard",  // en
        "대시보드",  // ko
        "แดชบอร์ด",  // th
        "ダッシュボード",  // ja
        "仪表板",  // zh
        "儀表板",  // zh-hant
        "Bảng điều khiển",  // vi
        "Dasbor",  // id
        "Panel",  // es
        "Painel",  // pt
        "Dashboard",  // de
        "Tableau de bord",  // fr
        "डैशबोर्ड",  // hi
        "لوحة المعلومات",  // ar
        "Дашборд"}},  // ru
    {"workspace.no_tabs", {
        "No workspace tabs to show",  // en
        "표시할 워크스페이스 탭이 없습니다",  // ko
        "ไม่มีแท็บพื้นที่ทำงานให้แสดง",  // th
        "表示するワークスペースのタブがありません",  // ja
        "没有可显示的工作区标签页",  // zh
        "沒有可顯示的工作區分頁",  // zh-hant
        "Không có tab không gian làm việc nào để hiển thị",  // vi
        "Tidak ada tab ruang kerja untuk ditampilkan",  // id
        "No hay pestañas del espacio de trabajo para mostrar",  // es
        "Não há abas do espaço de trabalho para mostrar",  // pt
        "Keine Arbeitsbereich-Tabs zum Anzeigen",  // de
        "Aucun onglet d’espace de travail à afficher",  // fr
        "दिखाने के लिए कोई वर्कस्पेस टैब नहीं है",  // hi
        "لا توجد علامات تبويب لمساحة العمل لعرضها",  // ar
        "Нет вкладок рабочей области для показа"}},  // ru
    {"workspace.enable_tabs", {
        "Enable tabs in settings",  // en
        "설정에서 탭을 켜세요",  // ko
        "เปิดใช้แท็บในการตั้งค่า",  // th
        "設定でタブを有効にしてください",  // ja
        "请在设置中启用标签页",  // zh
        "請在設定中啟用分頁",  // zh-hant
        "Bật các tab trong cài đặt",  // vi
        "Aktifkan tab di pengaturan",  // id
        "Activa las pestañas en los ajustes",  // es
        "Ative as abas nas configurações",  // pt
        "Tabs in den Einstellungen aktivieren",  // de
        "Activez les onglets dans les paramètres",  // fr
        "सेटिंग्स में टैब चालू करें",  // hi
        "فعّل علامات التبويب من الإعدادات",  // ar
        "Включите вкладки в настройках"}},  // ru
    {"kb.workspace", {
        "Workspace (To-Do/Kanban/Calendar)",  // en
        "워크스페이스 (할 일/칸반/캘린더)",  // ko
        "พื้นที่ทำงาน (สิ่งที่ต้องทำ/คัมบัง/ปฏิทิน)",  // th
        "ワークスペース(ToDo/カンバン/カレンダー)",  // ja
        "工作区(待办/看板/日历)",  // zh
        "工作區(待辦/看板/行事曆)",  // zh-hant
        "Không gian làm việc (Việc cần làm/Kanban/Lịch)",  // vi
        "Ruang kerja (Tugas/Kanban/Kalender)",  // id
        "Espacio de trabajo (Tareas/Kanban/Calendario)",  // es
        "Espaço de trabalho (Tarefas/Kanban/Calendário)",  // pt
        "Arbeitsbereich (Aufgaben/Kanban/Kalender)",  // de
        "Espace de travail (Tâches/Kanban/Calendrier)",  // fr
        "वर्कस्पेस (कार्य सूची/कानबान/कैलेंडर)",  // hi
        "مساحة العمل (المهام/كانبان/التقويم)",  // ar
        "Рабочая область (Задачи/Канбан/Календарь)"}},  // ru
    {"kb.workbench", {
        "Workbench (chat)",  // en
        "워크벤치 (채팅)",  // ko
        "เวิร์กเบนช์ (แชต)",  // th
        "ワークベンチ(チャット)",  // ja
        "工作台(聊天)",  // zh
        "工作台(聊天)",  // zh-hant
        "Bàn làm việc (trò chuyện)",  // vi
        "Meja kerja (obrolan)",  // id
        "Banco de trabajo (chat)",  // es
        "Bancada (chat)",  // pt
        "Werkbank (Chat)",  // de
        "Établi (discussion)",  // fr
        "वर्कबेंच (चैट)",  // hi
        "منضدة العمل (الدردشة)",  // ar
        "Верстак (чат)"}},  // ru
    {"kb.left_panel", {
        "Toggle left panel",  // en
        "왼쪽 패널 전환",  // ko
        "เปิด/ปิดแผงด้านซ้าย",  // th
        "左パネルの表示切替",  // ja
        "切换左侧面板",  // zh
        "切換左側面板",  // zh-hant
        "Bật/tắt bảng bên trái",  // vi
        "Buka/tutup panel kiri",  // id
        "Mostrar u ocultar panel izquierdo",  // es
        "Alternar painel esquerdo",  // pt
        "Linke Leiste ein/aus",  // de
        "Afficher/masquer le panneau gauche",  // fr
        "बायाँ पैनल टॉगल करें",  // hi
        "إظهار/إخفاء اللوحة اليسرى",  // ar
        "Показать/скрыть левую панель"}},  // ru
    {"kb.right_panel", {
        "Toggle right panel",  // en
        "오른쪽 패널 전환",  // ko
        "เปิด/ปิดแผงด้านขวา",  // th
        "右パネルの表示切替",  // ja
        "切换右侧面板",  // zh
        "切換右側面板",  // zh-hant
        "Bật/tắt bảng bên phải",  // vi
        "Buka/tutup panel kanan",  // id
        "Mostrar u ocultar panel derecho",  // es
        "Alternar painel direito",  // pt
        "Rechte Leiste ein/aus",  // de
        "Afficher/masquer le panneau droit",  // fr
        "दायाँ पैनल टॉगल करें",  // hi
        "إظهار/إخفاء اللوحة اليمنى",  // ar
        "Показать/скрыть правую панель"}},  // ru
    {"kb.tab_move", {
        "Switch workspace tab",  // en
        "워크스페이스 탭 전환",  // ko
        "สลับแท็บพื้นที่ทำงาน",  // th
        "ワークスペースのタブを切り替え",  // ja
        "切换工作区标签页",  // zh
        "切換工作區分頁",  // zh-hant
        "Chuyển tab không gian làm việc",  // vi
        "Pindah tab ruang kerja",  // id
        "Cambiar de pestaña del espacio de trabajo",  // es
        "Trocar de aba do espaço de trabalho",  // pt
        "Arbeitsbereich-Tab wechseln",  // de
        "Changer d’onglet d’espace de travail",  // fr
        "वर्कस्पेस टैब बदलें",  // hi
        "التبديل بين علامات تبويب مساحة العمل",  // ar
        "Переключить вкладку рабочей области"}},  // ru
    {"kb.arrow", {
        "Arrows",  // en
        "방향키",  // ko
        "ปุ่มลูกศร",  // th
        "矢印キー",  // ja
        "方向键",  // zh
        "方向鍵",  // zh-hant
        "Phím mũi tên",  // vi
        "Tombol panah",  // id
        "Flechas",  // es
        "Setas",  // pt
        "Pfeiltasten",  // de
        "Flèches",  // fr
        "तीर कुंजियाँ",  // hi
        "الأسهم",  // ar
        "Стрелки"}},  // ru
    {"kb.pane_focus", {
        "Move split-pane focus",  // en
        "분할 창 포커스 이동",  // ko
        "ย้ายโฟกัสระหว่างบานหน้าต่างแยก",  // th
        "分割ペイン間でフォーカスを移動",  // ja
        "移动分屏窗格焦点",  // zh
        "移動分割窗格焦點",  // zh-hant
        "Chuyển tiêu điểm giữa các khung chia",  // vi
        "Pindahkan fokus panel terpisah",  // id
        "Mover el foco entre paneles divididos",  // es
        "Mover o foco entre painéis divididos",  // pt
        "Fokus zwischen geteilten Bereichen wechseln",  // de
        "Déplacer le focus entre les volets",  // fr
        "विभाजित पैन के बीच फ़ोकस बदलें",  // hi
        "نقل التركيز بين الأجزاء المقسّمة",  // ar
        "Перевести фокус между разделёнными панелями"}},  // ru
    {"kb.perm_cycle", {
        "Cycle approval mode (auto-edit→plan→allow-all)",  // en
        "승인 모드 순환 (자동 편집→계획→모두 허용)",  // ko
        "วนโหมดอนุมัติ (แก้ไขอัตโนมัติ→วางแผน→อนุญาตทั้งหมด)",  // th
        "承認モードを切り替え(自動編集→プラン→すべて許可)",  // ja
        "循环切换审批模式(自动编辑→计划→全部允许)",  // zh
        "循環切換核准模式(自動編輯→規劃→全部允許)",  // zh-hant
        "Xoay vòng chế độ phê duyệt (tự động sửa→lập kế hoạch→cho phép tất cả)",  // vi
        "Ganti mode persetujuan (edit otomatis→rencana→izinkan semua)",  // id
        "Alternar modo de aprobación (edición automática→plan→permitir todo)",  // es
        "Alternar modo de aprovação (edição automática→plano→permitir tudo)",  // pt
        "Freigabemodus wechseln (Auto-Bearbeitung→Planen→Alles erlauben)",  // de
        "Changer de mode d’approbation (modification auto→plan→tout autoriser)",  // fr
        "स्वीकृति मोड बदलें (स्वतः संपादन→योजना→सब की अनुमति)",  // hi
        "التنقل بين أوضاع الموافقة (تعديل تلقائي←تخطيط←السماح بالكل)",  // ar
        "Сменить режим подтверждения (автоправка→план→разрешить всё)"}},  // ru
    {"kb.terminal", {
        "Toggle bottom terminal",  // en
        "하단 터미널 전환",  // ko
        "เปิด/ปิดเทอร์มินัลด้านล่าง",  // th
        "下部ターミナルの表示切替",  // ja
        "切换底部终端",  // zh
        "切換底部終端機",  // zh-hant
        "Bật/tắt terminal phía dưới",  // vi
        "Buka/tutup terminal bawah",  // id
        "Mostrar u ocultar la terminal inferior",  // es
        "Alternar terminal inferior",  // pt
        "Unteres Terminal ein/aus",  // de
        "Afficher/masquer le terminal du bas",  // fr
        "नीचे का टर्मिनल टॉगल करें",  // hi
        "إظهار/إخفاء الطرفية السفلية",  // ar
        "Показать/скрыть нижний терминал"}},  // ru
    {"kb.palette", {
        "Command palette",  // en
        "명령 팔레트",  // ko
        "พาเลตคำสั่ง",  // th
        "コマンドパレット",  // ja
        "命令面板",  // zh
        "命令選擇區",  // zh-hant
        "Bảng lệnh",  // vi
        "Palet perintah",  // id
        "Paleta de comandos",  // es
        "Paleta de comandos",  // pt
        "Befehlspalette",  // de
        "Palette de commandes",  // fr
        "कमांड पैलेट",  // hi
        "لوحة الأوامر",  // ar
        "Палитра команд"}},  // ru
    {"kb.open_settings", {
        "Open settings",  // en
        "설정 열기",  // ko
        "เปิดการตั้งค่า",  // th
        "設定を開く",  // ja
        "打开设置",  // zh
        "開啟設定",  // zh-hant
        "Mở cài đặt",  // vi
        "Buka pengaturan",  // id
        "Abrir ajustes",  // es
        "Abrir configurações",  // pt
        "Einstellungen öffnen",  // de
        "Ouvrir les paramètres",  // fr
        "सेटिंग्स खोलें",  // hi
        "فتح الإعدادات",  // ar
        "Открыть настройки"}},  // ru
    {"kb.file_picker", {
        "Quick open file",  // en
        "빠르게 파일 열기",  // ko
        "เปิดไฟล์ด่วน",  // th
        "ファイルをすばやく開く",  // ja
        "快速打开文件",  // zh
        "快速開啟檔案",  // zh-hant
        "Mở nhanh tệp",  // vi
        "Buka berkas cepat",  // id
        "Apertura rápida de archivo",  // es
        "Abrir arquivo rapidamente",  // pt
        "Datei schnell öffnen",  // de
        "Ouverture rapide de fichier",  // fr
        "फ़ाइल तुरंत खोलें",  // hi
        "فتح ملف سريع",  // ar
        "Быстро открыть файл"}},  // ru
    {"kb.search", {
        "Find",  // en
        "찾기",  // ko
        "ค้นหา",  // th
        "検索",  // ja
        "查找",  // zh
        "尋找",  // zh-hant
        "Tìm",  // vi
        "Cari",  // id
        "Buscar",  // es
        "Localizar",  // pt
        "Suchen",  // de
        "Rechercher",  // fr
        "खोजें",  // hi
        "بحث",  // ar
        "Найти"}},  // ru
    {"kb.recording", {
        "Press keys…",  // en
        "키를 누르세요…",  // ko
        "กดปุ่ม…",  // th
        "キーを押してください…",  // ja
        "请按下按键…",  // zh
        "請按下按鍵…",  // zh-hant
        "Nhấn phím…",  // vi
        "Tekan tombol…",  // id
        "Pulsa las teclas…",  // es
        "Pressione as teclas…",  // pt
        "Tasten drücken…",  // de
        "Appuyez sur les touches…",  // fr
        "कुंजियाँ दबाएँ…",  // hi
        "اضغط المفاتيح…",  // ar
        "Нажмите клавиши…"}},  // ru
    {"kb.send", {
        "Send / select slash·@",  // en
        "보내기 / 슬래시·@ 선택",  // ko
        "ส่ง / เลือกสแลช·@",  // th
        "送信 / スラッシュ·@ を選択",  // ja
        "发送 / 选择斜杠·@",  // zh
        "傳送 / 選擇斜線·@",  // zh-hant
        "Gửi / chọn gạch chéo·@",  // vi
        "Kirim / pilih garis miring·@",  // id
        "Enviar / elegir barra·@",  // es
        "Enviar / escolher barra·@",  // pt
        "Senden / Slash·@ wählen",  // de
        "Envoyer / choisir barre oblique·@",  // fr
        "भेजें / स्लैश·@ चुनें",  // hi
        "إرسال / اختيار الشرطة المائلة·@",  // ar
        "Отправить / выбрать слэш·@"}},  // ru
    {"kb.close", {
        "Close modal·popover",  // en
        "모달·팝오버 닫기",  // ko
        "ปิดโมดัล·ป๊อปโอเวอร์",  // th
        "モーダル·ポップオーバーを閉じる",  // ja
        "关闭对话框·弹出框",  // zh
        "關閉對話框·彈出框",  // zh-hant
        "Đóng hộp thoại·cửa sổ bật lên",  // vi
        "Tutup modal·popover",  // id
        "Cerrar modal·ventana emergente",  // es
        "Fechar modal·popover",  // pt
        "Dialog·Popover schließen",  // de
        "Fermer la fenêtre modale·le popover",  // fr
        "मोडल·पॉपओवर बंद करें",  // hi
        "إغلاق النافذة·القائمة المنبثقة",  // ar
        "Закрыть окно·всплывающее меню"}},  // ru
    {"kb.slash", {
        "Slash command",  // en
        "슬래시 명령",  // ko
        "คำสั่งสแลช",  // th
        "スラッシュコマンド",  // ja
        "斜杠命令",  // zh
        "斜線指令",  // zh-hant
        "Lệnh gạch chéo",  // vi
        "Perintah garis miring",  // id
        "Comando de barra",  // es
        "Comando de barra",  // pt
        "Slash-Befehl",  // de
        "Commande slash",  // fr
        "स्लैश कमांड",  // hi
        "أمر الشرطة المائلة",  // ar
        "Слэш-команда"}},  // ru
    {"kb.mention", {
        "File mention",  // en
        "파일 멘션",  // ko
        "กล่าวถึงไฟล์",  // th
        "ファイルのメンション",  // ja
        "提及文件",  // zh
        "提及檔案",  // zh-hant
        "Nhắc đến tệp",  // vi
        "Sebut berkas",  // id
        "Mencionar archivo",  // es
        "Mencionar arquivo",  // pt
        "Datei erwähnen",  // de
        "Mention de fichier",  // fr
        "फ़ाइल का उल्लेख",  // hi
        "الإشارة إلى ملف",  // ar
        "Упоминание файла"}},  // ru
    {"models.note", {
        "Only the mode is sent to the gateway — the actual model & reasoning are chosen server-side (not exposed to the client).",  // en
        "게이트웨이에는 모드만 전송됩니다 — 실제 모델과 추론 방식은 서버에서 선택됩니다(클라이언트에 공개되지 않음).",  // ko
        "ส่งเพียงโหมดไปยังเกตเวย์ — โมเดลและการให้เหตุผลจริงถูกเลือกที่ฝั่งเซิร์ฟเวอร์ (ไม่เปิดเผยต่อไคลเอนต์)",  // th
        "ゲートウェイに送られるのはモードだけです — 実際のモデルと推論はサーバー側で選ばれます(クライアントには公開されません)。",  // ja
        "只有模式会发送给网关 — 实际模型和推理方式由服务器端选择(不向客户端公开)。",  // zh
        "只有模式會傳送給閘道 — 實際的模型與推理方式由伺服器端選擇(不向用戶端公開)。",  // zh-hant
        "Chỉ chế độ được gửi tới cổng — mô hình và cách suy luận thực tế do máy chủ chọn (không tiết lộ cho máy khách).",  // vi
        "Hanya mode yang dikirim ke gateway — model dan penalaran sebenarnya dipilih di sisi server (tidak diperlihatkan ke klien).",  // id
        "Al gateway solo se envía el modo: el modelo y el razonamiento reales se eligen en el servidor (no se muestran al cliente).",  // es
        "Só o modo é enviado ao gateway — o modelo e o raciocínio reais são escolhidos no servidor (não expostos ao cliente).",  // pt
        "Nur der Modus geht an das Gateway — das tatsächliche Modell und die Denkweise wählt der Server (für den Client nicht sichtbar).",  // de
        "Seul le mode est envoyé à la passerelle — le modèle et le raisonnement réels sont choisis côté serveur (non exposés au client).",  // fr
        "गेटवे को सिर्फ़ मोड भेजा जाता है — असली मॉडल और रीज़निंग सर्वर पर चुने जाते हैं (क्लाइंट को नहीं दिखाए जाते)।",  // hi
        "لا يُرسل إلى البوابة إلا الوضع — يُختار النموذج الفعلي وطريقة الاستدلال على الخادم (دون إظهارهما للعميل).",  // ar
        "На шлюз отправляется только режим — настоящая модель и способ рассуждения выбираются на сервере (клиенту не раскрываются)."}},  // ru
    {"models.providers", {
        "CLI providers (off hides its buttons)",  // en
        "CLI 제공자 (끄면 버튼이 숨겨짐)",  // ko
        "ผู้ให้บริการ CLI (ปิดเพื่อซ่อนปุ่ม)",  // th
        "CLI プロバイダー(オフでボタンを非表示)",  // ja
        "CLI 提供方(关闭则隐藏其按钮)",  // zh
        "CLI 提供者(關閉則隱藏其按鈕)",  // zh-hant
        "Nhà cung cấp CLI (tắt để ẩn nút)",  // vi
        "Penyedia CLI (nonaktif menyembunyikan tombolnya)",  // id
        "Proveedores CLI (desactivado oculta sus botones)",  // es
        "Provedores CLI (desligado oculta os botões)",  // pt
        "CLI-Anbieter (aus blendet die Schaltflächen aus)",  // de
        "Fournisseurs CLI (désactivé masque leurs boutons)",  // fr
        "CLI प्रदाता (बंद करने पर उनके बटन छिप जाते हैं)",  // hi
        "موفرو CLI (الإيقاف يخفي أزرارهم)",  // ar
        "CLI-провайдеры (выключение скрывает их кнопки)"}},  // ru
    {"model.flow.desc", {
        "Fast replies (no thinking)",  // en
        "빠른 응답 (생각 없음)",  // ko
        "ตอบเร็ว (ไม่คิด)",  // th
        "高速な応答(思考なし)",  // ja
        "快速回复(不思考)",  // zh
        "快速回覆(不思考)",  // zh-hant
        "Trả lời nhanh (không suy nghĩ)",  // vi
        "Balasan cepat (tanpa berpikir)",  // id
        "Respuestas rápidas (sin razonamiento)",  // es
        "Respostas rápidas (sem raciocínio)",  // pt
        "Schnelle Antworten (ohne Nachdenken)",  // de
        "Réponses rapides (sans réflexion)",  // fr
        "तेज़ जवाब (बिना सोचे)",  // hi
        "ردود سريعة (بلا تفكير)",  // ar
        "Быстрые ответы (без размышлений)"}},  // ru
    {"model.logic.desc", {
        "Thinking — logic & debugging",  // en
        "생각 — 논리 & 디버깅",  // ko
        "คิด — ตรรกะและการดีบัก",  // th
        "思考 — ロジックとデバッグ",  // ja
        "思考 — 逻辑与调试",  // zh
        "思考 — 邏輯與除錯",  // zh-hant
        "Suy nghĩ — logic & gỡ lỗi",  // vi
        "Berpikir — logika & debugging",  // id
        "Razonamiento: lógica y depuración",  // es
        "Raciocínio — lógica e depuração",  // pt
        "Nachdenken — Logik & Debugging",  // de
        "Réflexion — logique et débogage",  // fr
        "सोच — तर्क और डिबगिंग",  // hi
        "تفكير — المنطق وتصحيح الأخطاء",  // ar
        "Размышление — логика и отладка"}},  // ru
    {"model.architect.desc", {
        "Deep thinking — design & refactor",  // en
        "깊은 생각 — 설계 & 리팩터링",  // ko
        "คิดเชิงลึก — การออกแบบและรีแฟกเตอร์",  // th
        "深い思考 — 設計とリファクタリング",  // ja
        "深度思考 — 设计与重构",  // zh
        "深度思考 — 設計與重構",  // zh-hant
        "Suy nghĩ sâu — thiết kế & tái cấu trúc",  // vi
        "Berpikir mendalam — desain & refaktor",  // id
        "Razonamiento profundo: diseño y refactorización",  // es
        "Raciocínio profundo — design e refatoração",  // pt
        "Tiefes Nachdenken — Entwurf & Refactoring",  // de
        "Réflexion approfondie — conception et refactorisation",  // fr
        "गहरी सोच — डिज़ाइन और रीफ़ैक्टर",  // hi
        "تفكير عميق — التصميم وإعادة الهيكلة",  // ar
        "Глубокое размышление — проектирование и рефакторинг"}},  // ru
    {"err.relogin", {
        "Please sign in again from the account menu.",  // en
        "계정 메뉴에서 다시 로그인해 주세요.",  // ko
        "โปรดลงชื่อเข้าใช้อีกครั้งจากเมนูบัญชี",  // th
        "アカウントメニューからもう一度サインインしてください。",  // ja
        "请从账户菜单重新登录。",  // zh
        "請從帳戶選單重新登入。",  // zh-hant
        "Vui lòng đăng nhập lại từ menu tài khoản.",  // vi
        "Silakan masuk lagi dari menu akun.",  // id
        "Vuelve a iniciar sesión desde el menú de la cuenta.",  // es
        "Entre novamente pelo menu da conta.",  // pt
        "Bitte melde dich über das Kontomenü erneut an.",  // de
        "Veuillez vous reconnecter depuis le menu du compte.",  // fr
        "कृपया खाता मेनू से फिर से साइन इन करें।",  // hi
        "يُرجى تسجيل الدخول مجددًا من قائمة الحساب.",  // ar
        "Войдите снова через меню аккаунта."}},  // ru
    {"err.network", {
        "Check the server status at https://status.vantorel.app or try again shortly.",  // en
        "서버 상태를 https://status.vantorel.app 에서 확인하거나 잠시 후 다시 시도하세요.",  // ko
        "ตรวจสอบสถานะเซิร์ฟเวอร์ที่ https://status.vantorel.app หรือลองอีกครั้งในอีกสักครู่",  // th
        "サーバーの状態を https://status.vantorel.app で確認するか、しばらくしてからもう一度お試しください。",  // ja
        "请在 https://status.vantorel.app 查看服务器状态,或稍后重试。",  // zh
        "請至 https://status.vantorel.app 查看伺服器狀態,或稍後再試。",  // zh-hant
        "Hãy kiểm tra trạng thái máy chủ tại https://status.vantorel.app hoặc thử lại sau ít phút.",  // vi
        "Periksa status server di https://status.vantorel.app atau coba lagi sebentar lagi.",  // id
        "Consulta el estado del servidor en https://status.vantorel.app o inténtalo de nuevo en un momento.",  // es
        "Verifique o status do servidor em https://status.vantorel.app ou tente de novo daqui a pouco.",  // pt
        "Prüfe den Serverstatus unter https://status.vantorel.app oder versuche es gleich noch einmal.",  // de
        "Vérifiez l’état du serveur sur https://status.vantorel.app ou réessayez dans un instant.",  // fr
        "सर्वर की स्थिति https://status.vantorel.app पर देखें या थोड़ी देर में फिर से कोशिश करें।",  // hi
        "تحقّق من حالة الخادم على https://status.vantorel.app أو أعد المحاولة بعد قليل.",  // ar
        "Проверьте состояние сервера на https://status.vantorel.app или повторите попытку чуть позже."}},  // ru
    {"err.no_response", {
        "⚠ Couldn't get a response: {v}",  // en
        "⚠ 응답을 받지 못했습니다: {v}",  // ko
        "⚠ ไม่ได้รับการตอบกลับ: {v}",  // th
        "⚠ 応答を取得できませんでした: {v}",  // ja
        "⚠ 未能获得回复:{v}",  // zh
        "⚠ 未能取得回覆:{v}",  // zh-hant
        "⚠ Không nhận được phản hồi: {v}",  // vi
        "⚠ Tidak mendapat respons: {v}",  // id
        "⚠ No se pudo obtener respuesta: {v}",  // es
        "⚠ Não foi possível obter resposta: {v}",  // pt
        "⚠ Keine Antwort erhalten: {v}",  // de
        "⚠ Impossible d’obtenir une réponse : {v}",  // fr
        "⚠ जवाब नहीं मिल सका: {v}",  // hi
        "⚠ تعذّر الحصول على رد: {v}",  // ar
        "⚠ Не удалось получить ответ: {v}"}},  // ru
    {"err.internal", {
        "⚠ An internal error stopped this task: {v}\nPlease try again.",  // en
        "⚠ 내부 오류로 이 작업이 중단되었습니다: {v}\n다시 시도해 주세요.",  // ko
        "⚠ ข้อผิดพลาดภายในทำให้งานนี้หยุด: {v}\nโปรดลองอีกครั้ง",  // th
        "⚠ 内部エラーによりこのタスクは停止しました: {v}\nもう一度お試しください。",  // ja
        "⚠ 内部错误导致此任务停止:{v}\n请重试。",  // zh
        "⚠ 內部錯誤導致此工作停止:{v}\n請再試一次。",  // zh-hant
        "⚠ Lỗi nội bộ đã dừng tác vụ này: {v}\nVui lòng thử lại.",  // vi
        "⚠ Kesalahan internal menghentikan tugas ini: {v}\nSilakan coba lagi.",  // id
        "⚠ Un error interno detuvo esta tarea: {v}\nInténtalo de nuevo.",  // es
        "⚠ Um erro interno interrompeu esta tarefa: {v}\nTente novamente.",  // pt
        "⚠ Ein interner Fehler hat diese Aufgabe gestoppt: {v}\nBitte versuche es erneut.",  // de
        "⚠ Une erreur interne a arrêté cette tâche : {v}\nVeuillez réessayer.",  // fr
        "⚠ एक आंतरिक त्रुटि ने यह कार्य रोक दिया: {v}\nकृपया फिर से कोशिश करें।",  // hi
        "⚠ أوقف خطأ داخلي هذه المهمة: {v}\nيُرجى المحاولة مرة أخرى.",  // ar
        "⚠ Внутренняя ошибка остановила эту задачу: {v}\nПопробуйте ещё раз."}},  // ru
    {"err.unknown", {
        "Unknown internal error",  // en
        "알 수 없는 내부 오류",  // ko
        "ข้อผิดพลาดภายในที่ไม่ทราบสาเหตุ",  // th
        "不明な内部エラー",  // ja
        "未知内部错误",  // zh
        "未知的內部錯誤",  // zh-hant
        "Lỗi nội bộ không xác định",  // vi
        "Kesalahan internal tidak dikenal",  // id
        "Error interno desconocido",  // es
        "Erro interno desconhecido",  // pt
        "Unbekannter interner Fehler",  // de
        "Erreur interne inconnue",  // fr
        "अज्ञात आंतरिक त्रुटि",  // hi
        "خطأ داخلي غير معروف",  // ar
        "Неизвестная внутренняя ошибка"}},  // ru
    {"project.open", {
        "＋  Open project",  // en
        "＋  프로젝트 열기",  // ko
        "＋  เปิดโปรเจกต์",  // th
        "＋  プロジェクトを開く",  // ja
        "＋  打开项目",  // zh
        "＋  開啟專案",  // zh-hant
        "＋  Mở dự án",  // vi
        "＋  Buka proyek",  // id
        "＋  Abrir proyecto",  // es
        "＋  Abrir projeto",  // pt
        "＋  Projekt öffnen",  // de
        "＋  Ouvrir un projet",  // fr
        "＋  प्रोजेक्ट खोलें",  // hi
        "＋  فتح مشروع",  // ar
        "＋  Открыть проект"}},  // ru
    {"project.remove", {
        "Remove workspace",  // en
        "워크스페이스 제거",  // ko
        "นำพื้นที่ทำงานออก",  // th
        "ワークスペースを削除",  // ja
        "移除工作区",  // zh
        "移除工作區",  // zh-hant
        "Xóa không gian làm việc",  // vi
        "Hapus ruang kerja",  // id
        "Quitar espacio de trabajo",  // es
        "Remover espaço de trabalho",  // pt
        "Arbeitsbereich entfernen",  // de
        "Retirer l’espace de travail",  // fr
        "वर्कस्पेस हटाएँ",  // hi
        "إزالة مساحة العمل",  // ar
        "Убрать рабочую область"}},  // ru
    {"folder.open", {
        "📁 Open folder",  // en
        "📁 폴더 열기",  // ko
        "📁 เปิดโฟลเดอร์",  // th
        "📁 フォルダーを開く",  // ja
        "📁 打开文件夹",  // zh
        "📁 開啟資料夾",  // zh-hant
        "📁 Mở thư mục",  // vi
        "📁 Buka folder",  // id
        "📁 Abrir carpeta",  // es
        "📁 Abrir pasta",  // pt
        "📁 Ordner öffnen",  // de
        "📁 Ouvrir un dossier",  // fr
        "📁 फ़ोल्डर खोलें",  // hi
        "📁 فتح مجلد",  // ar
        "📁 Открыть папку"}},  // ru
    {"folder.short", {
        "📁 Folder",  // en
        "📁 폴더",  // ko
        "📁 โฟลเดอร์",  // th
        "📁 フォルダー",  // ja
        "📁 文件夹",  // zh
        "📁 資料夾",  // zh-hant
        "📁 Thư mục",  // vi
        "📁 Folder",  // id
        "📁 Carpeta",  // es
        "📁 Pasta",  // pt
        "📁 Ordner",  // de
        "📁 Dossier",  // fr
        "📁 फ़ोल्डर",  // hi
        "📁 مجلد",  // ar
        "📁 Папка"}},  // ru
    {"pane.activate", {
        "Click to activate",  // en
        "클릭하여 활성화",  // ko
        "คลิกเพื่อเปิดใช้งาน",  // th
        "クリックしてアクティブにする",  // ja
        "点击激活",  // zh
        "點擊以啟用",  // zh-hant
        "Nhấp để kích hoạt",  // vi
        "Klik untuk mengaktifkan",  // id
        "Haz clic para activar",  // es
        "Clique para ativar",  // pt
        "Zum Aktivieren klicken",  // de
        "Cliquez pour activer",  // fr
        "सक्रिय करने के लिए क्लिक करें",  // hi
        "انقر للتفعيل",  // ar
        "Нажмите, чтобы активировать"}},  // ru
    {"session.new", {
        "＋ Session",  // en
        "＋ 세션",  // ko
        "＋ เซสชัน",  // th
        "＋ セッション",  // ja
        "＋ 会话",  // zh
        "＋ 工作階段",  // zh-hant
        "＋ Phiên",  // vi
        "＋ Sesi",  // id
        "＋ Sesión",  // es
        "＋ Sessão",  // pt
        "＋ Sitzung",  // de
        "＋ Session",  // fr
        "＋ सत्र",  // hi
        "＋ جلسة",  // ar
        "＋ Сеанс"}},  // ru
    {"session.empty", {
        "Empty session — click to activate, then type",  // en
        "빈 세션 — 클릭하여 활성화한 뒤 입력하세요",  // ko
        "เซสชันว่าง — คลิกเพื่อเปิดใช้งาน แล้วพิมพ์",  // th
        "空のセッション — クリックしてアクティブにしてから入力してください",  // ja
        "空会话 — 点击激活后开始输入",  // zh
        "空的工作階段 — 點擊啟用後開始輸入",  // zh-hant
        "Phiên trống — nhấp để kích hoạt rồi nhập",  // vi
        "Sesi kosong — klik untuk mengaktifkan, lalu ketik",  // id
        "Sesión vacía: haz clic para activarla y escribe",  // es
        "Sessão vazia — clique para ativar e digite",  // pt
        "Leere Sitzung — zum Aktivieren klicken, dann tippen",  // de
        "Session vide — cliquez pour l’activer, puis tapez",  // fr
        "खाली सत्र — सक्रिय करने के लिए क्लिक करें, फिर लिखें",  // hi
        "جلسة فارغة — انقر للتفعيل ثم اكتب",  // ar
        "Пустой сеанс — нажмите, чтобы активировать, и начните печатать"}},  // ru
    {"calendar.this_month", {
        "This month's events",  // en
        "이번 달 일정",  // ko
        "กิจกรรมเดือนนี้",  // th
        "今月の予定",  // ja
        "本月事件",  // zh
        "本月活動",  // zh-hant
        "Sự kiện tháng này",  // vi
        "Acara bulan ini",  // id
        "Eventos de este mes",  // es
        "Eventos deste mês",  // pt
        "Termine in diesem Monat",  // de
        "Événements du mois",  // fr
        "इस महीने के इवेंट",  // hi
        "أحداث هذا الشهر",  // ar
        "События этого месяца"}},  // ru
    {"suggest.label", {
        "Suggestions",  // en
        "제안",  // ko
        "คำแนะนำ",  // th
        "提案",  // ja
        "建议",  // zh
        "建議",  // zh-hant
        "Gợi ý",  // vi
        "Saran",  // id
        "Sugerencias",  // es
        "Sugestões",  // pt
        "Vorschläge",  // de
        "Suggestions",  // fr
        "सुझाव",  // hi
        "اقتراحات",  // ar
        "Подсказки"}},  // ru
    {"terminal.label", {
        "⌗ Terminal  ⌃`",  // en
        "⌗ 터미널  ⌃`",  // ko
        "⌗ เทอร์มินัล  ⌃`",  // th
        "⌗ ターミナル  ⌃`",  // ja
        "⌗ 终端  ⌃`",  // zh
        "⌗ 終端機  ⌃`",  // zh-hant
        "⌗ Terminal  ⌃`",  // vi
        "⌗ Terminal  ⌃`",  // id
        "⌗ Terminal  ⌃`",  // es
        "⌗ Terminal  ⌃`",  // pt
        "⌗ Terminal  ⌃`",  // de
        "⌗ Terminal  ⌃`",  // fr
        "⌗ टर्मिनल  ⌃`",  // hi
        "⌗ الطرفية  ⌃`",  // ar
        "⌗ Терминал  ⌃`"}},  // ru
    {"viewer.close", {
        "✕ Close",  // en
        "✕ 닫기",  // ko
        "✕ ปิด",  // th
        "✕ 閉じる",  // ja
        "✕ 关闭",  // zh
        "✕ 關閉",  // zh-hant
        "✕ Đóng",  // vi
        "✕ Tutup",  // id
        "✕ Cerrar",  // es
        "✕ Fechar",  // pt
        "✕ Schließen",  // de
        "✕ Fermer",  // fr
        "✕ बंद करें",  // hi
        "✕ إغلاق",  // ar
        "✕ Закрыть"}},  // ru
    {"files.empty", {
        "No files to show",  // en
        "표시할 파일이 없습니다",  // ko
        "ไม่มีไฟล์ให้แสดง",  // th
        "表示するファイルがありません",  // ja
        "没有可显示的文件",  // zh
        "沒有可顯示的檔案",  // zh-hant
        "Không có tệp nào để hiển thị",  // vi
        "Tidak ada berkas untuk ditampilkan",  // id
        "No hay archivos para mostrar",  // es
        "Não há arquivos para mostrar",  // pt
        "Keine Dateien zum Anzeigen",  // de
        "Aucun fichier à afficher",  // fr
        "दिखाने के लिए कोई फ़ाइल नहीं",  // hi
        "لا توجد ملفات لعرضها",  // ar
        "Нет файлов для показа"}},  // ru
    {"review.empty", {
        "No changed files",  // en
        "변경된 파일 없음",  // ko
        "ไม่มีไฟล์ที่เปลี่ยนแปลง",  // th
        "変更されたファイルはありません",  // ja
        "没有更改的文件",  // zh
        "沒有變更的檔案",  // zh-hant
        "Không có tệp nào thay đổi",  // vi
        "Tidak ada berkas yang berubah",  // id
        "No hay archivos modificados",  // es
        "Nenhum arquivo alterado",  // pt
        "Keine geänderten Dateien",  // de
        "Aucun fichier modifié",  // fr
        "कोई बदली हुई फ़ाइल नहीं",  // hi
        "لا توجد ملفات متغيرة",  // ar
        "Нет изменённых файлов"}},  // ru
    {"review.unknown", {
        "Changes could not be read in time",  // en
        "변경 사항을 제때 읽지 못했습니다",  // ko
        "อ่านการเปลี่ยนแปลงไม่ทันเวลา",  // th
        "変更を時間内に読み取れませんでした",  // ja
        "未能及时读取更改",  // zh
        "未能及時讀取變更",  // zh-hant
        "Không đọc được thay đổi kịp thời",  // vi
        "Perubahan tidak dapat dibaca tepat waktu",  // id
        "No se pudieron leer los cambios a tiempo",  // es
        "Não foi possível ler as alterações a tempo",  // pt
        "Änderungen konnten nicht rechtzeitig gelesen werden",  // de
        "Impossible de lire les modifications à temps",  // fr
        "बदलाव समय पर नहीं पढ़े जा सके",  // hi
        "تعذّرت قراءة التغييرات في الوقت المحدد",  // ar
        "Не удалось вовремя прочитать изменения"}},  // ru
    {"history.more", {
        "↑ Load earlier messages",  // en
        "↑ 이전 메시지 불러오기",  // ko
        "↑ โหลดข้อความก่อนหน้า",  // th
        "↑ 以前のメッセージを読み込む",  // ja
        "↑ 加载更早的消息",  // zh
        "↑ 載入較早的訊息",  // zh-hant
        "↑ Tải tin nhắn cũ hơn",  // vi
        "↑ Muat pesan sebelumnya",  // id
        "↑ Cargar mensajes anteriores",  // es
        "↑ Carregar mensagens anteriores",  // pt
        "↑ Frühere Nachrichten laden",  // de
        "↑ Charger les messages précédents",  // fr
        "↑ पिछले संदेश लोड करें",  // hi
        "↑ تحميل الرسائل السابقة",  // ar
        "↑ Загрузить более ранние сообщения"}},  // ru
    {"thinking.label", {
        "💭 Thinking",  // en
        "💭 생각 중",  // ko
        "💭 กำลังคิด",  // th
        "💭 思考中",  // ja
        "💭 思考中",  // zh
        "💭 思考中",  // zh-hant
        "💭 Đang suy nghĩ",  // vi
        "💭 Berpikir",  // id
        "💭 Pensando",  // es
        "💭 Pensando",  // pt
        "💭 Denkt nach",  // de
        "💭 Réflexion",  // fr
        "💭 सोच रहा है",  // hi
        "💭 يفكر",  // ar
        "💭 Размышление"}},  // ru
    {"update.available", {
        "New version {v} available",  // en
        "새 버전 {v} 사용 가능",  // ko
        "มีเวอร์ชันใหม่ {v}",  // th
        "新しいバージョン {v} があります",  // ja
        "新版本 {v} 可用",  // zh
        "有新版本 {v} 可用",  // zh-hant
        "Đã có phiên bản mới {v}",  // vi
        "Versi baru {v} tersedia",  // id
        "Nueva versión {v} disponible",  // es
        "Nova versão {v} disponível",  // pt
        "Neue Version {v} verfügbar",  // de
        "Nouvelle version {v} disponible",  // fr
        "नया संस्करण {v} उपलब्ध है",  // hi
        "يتوفر إصدار جديد {v}",  // ar
        "Доступна новая версия {v}"}},  // ru
    {"update.failed", {
        "Update failed: {v}",  // en
        "업데이트 실패: {v}",  // ko
        "อัปเดตล้มเหลว: {v}",  // th
        "更新に失敗しました: {v}",  // ja
        "更新失败:{v}",  // zh
        "更新失敗:{v}",  // zh-hant
        "Cập nhật thất bại: {v}",  // vi
        "Pembaruan gagal: {v}",  // id
        "Error al actualizar: {v}",  // es
        "Falha na atualização: {v}",  // pt
        "Aktualisierung fehlgeschlagen: {v}",  // de
        "Échec de la mise à jour : {v}",  // fr
        "अपडेट विफल: {v}",  // hi
        "فشل التحديث: {v}",  // ar
        "Не удалось обновить: {v}"}},  // ru
    {"update.button", {
        "Update",  // en
        "업데이트",  // ko
        "อัปเดต",  // th
        "更新",  // ja
        "更新",  // zh
        "更新",  // zh-hant
        "Cập nhật",  // vi
        "Perbarui",  // id
        "Actualizar",  // es
        "Atualizar",  // pt
        "Aktualisieren",  // de
        "Mettre à jour",  // fr
        "अपडेट करें",  // hi
        "تحديث",  // ar
        "Обновить"}},  // ru
    {"update.downloading", {
        "Downloading {p}%",  // en
        "{p}% 다운로드 중",  // ko
        "กำลังดาวน์โหลด {p}%",  // th
        "{p}% ダウンロード中",  // ja
        "正在下载 {p}%",  // zh
        "正在下載 {p}%",  // zh-hant
        "Đang tải xuống {p}%",  // vi
        "Mengunduh {p}%",  // id
        "Descargando {p} %",  // es
        "Baixando {p}%",  // pt
        "Wird geladen: {p} %",  // de
        "Téléchargement {p} %",  // fr
        "डाउनलोड हो रहा है {p}%",  // hi
        "جارٍ التنزيل {p}%",  // ar
        "Загрузка {p}%"}},  // ru
    {"update.staging", {
        "Preparing…",  // en
        "준비 중…",  // ko
        "กำลังเตรียม…",  // th
        "準備中…",  // ja
        "正在准备…",  // zh
        "準備中…",  // zh-hant
        "Đang chuẩn bị…",  // vi
        "Menyiapkan…",  // id
        "Preparando…",  // es
        "Preparando…",  // pt
        "Wird vorbereitet…",  // de
        "Préparation…",  // fr
        "तैयारी हो रही है…",  // hi
        "جارٍ التحضير…",  // ar
        "Подготовка…"}},  // ru
    {"update.restart", {
        "Restart to apply",  // en
        "재시작하여 적용",  // ko
        "รีสตาร์ทเพื่อใช้งาน",  // th
        "再起動して適用",  // ja
        "重启以应用",  // zh
        "重新啟動以套用",  // zh-hant
        "Khởi động lại để áp dụng",  // vi
        "Mulai ulang untuk menerapkan",  // id
        "Reiniciar para aplicar",  // es
        "Reiniciar para aplicar",  // pt
        "Zum Anwenden neu starten",  // de
        "Redémarrer pour appliquer",  // fr
        "लागू करने के लिए रीस्टार्ट करें",  // hi
        "أعد التشغيل للتطبيق",  // ar
        "Перезапустить для применения"}},  // ru
    {"queue.waiting", {
        "Waiting",  // en
        "대기 중",  // ko
        "กำลังรอ",  // th
        "待機中",  // ja
        "等待中",  // zh
        "等待中",  // zh-hant
        "Đang chờ",  // vi
        "Menunggu",  // id
        "En espera",  // es
        "Aguardando",  // pt
        "Wartet",  // de
        "En attente",  // fr
        "प्रतीक्षा में",  // hi
        "في الانتظار",  // ar
        "Ожидание"}},  // ru
    {"queue.send", {
        "Send",  // en
        "보내기",  // ko
        "ส่ง",  // th
        "送信",  // ja
        "发送",  // zh
        "傳送",  // zh-hant
        "Gửi",  // vi
        "Kirim",  // id
        "Enviar",  // es
        "Enviar",  // pt
        "Senden",  // de
        "Envoyer",  // fr
        "भेजें",  // hi
        "إرسال",  // ar
        "Отправить"}},  // ru
    {"tool.result", {
        "Result",  // en
        "결과",  // ko
        "ผลลัพธ์",  // th
        "結果",  // ja
        "结果",  // zh
        "結果",  // zh-hant
        "Kết quả",  // vi
        "Hasil",  // id
        "Resultado",  // es
        "Resultado",  // pt
        "Ergebnis",  // de
        "Résultat",  // fr
        "परिणाम",  // hi
        "النتيجة",  // ar
        "Результат"}},  // ru
    {"tool.error", {
        "Error",  // en
        "오류",  // ko
        "ข้อผิดพลาด",  // th
        "エラー",  // ja
        "错误",  // zh
        "錯誤",  // zh-hant
        "Lỗi",  // vi
        "Kesalahan",  // id
        "Error",  // es
        "Erro",  // pt
        "Fehler",  // de
        "Erreur",  // fr
        "त्रुटि",  // hi
        "خطأ",  // ar
        "Ошибка"}},  // ru
    {"provider.claude", {
        "Claude",  // en
        "Claude",  // ko
        "Claude",  // th
        "Claude",  // ja
        "Claude",  // zh
        "Claude",  // zh-hant
        "Claude",  // vi
        "Claude",  // id
        "Claude",  // es
        "Claude",  // pt
        "Claude",  // de
        "Claude",  // fr
        "Claude",  // hi
        "Claude",  // ar
        "Claude"}},  // ru
    {"provider.codex", {
        "Codex",  // en
        "Codex",  // ko
        "Codex",  // th
        "Codex",  // ja
        "Codex",  // zh
        "Codex",  // zh-hant
        "Codex",  // vi
        "Codex",  // id
        "Codex",  // es
        "Codex",  // pt
        "Codex",  // de
        "Codex",  // fr
        "Codex",  // hi
        "Codex",  // ar
        "Codex"}},  // ru
    {"ws.todo.placeholder", {
        "Add a to-do, then Enter…",  // en
        "할 일을 입력하고 Enter…",  // ko
        "เพิ่มสิ่งที่ต้องทำ แล้วกด Enter…",  // th
        "ToDo を入力して Enter…",  // ja
        "添加待办,然后按 Enter…",  // zh
        "新增待辦,然後按 Enter…",  // zh-hant
        "Thêm việc cần làm rồi nhấn Enter…",  // vi
        "Tambahkan tugas, lalu Enter…",  // id
        "Añade una tarea y pulsa Enter…",  // es
        "Adicione uma tarefa e pressione Enter…",  // pt
        "Aufgabe eingeben, dann Enter…",  // de
        "Ajoutez une tâche, puis Entrée…",  // fr
        "कार्य जोड़ें, फिर Enter…",  // hi
        "أضف مهمة ثم اضغط Enter…",  // ar
        "Добавьте задачу и нажмите Enter…"}},  // ru
    {"ws.kanban.placeholder", {
        "Add a card, then Enter (to To-Do column)…",  // en
        "카드를 입력하고 Enter (할 일 열에 추가)…",  // ko
        "เพิ่มการ์ด แล้วกด Enter (ไปที่คอลัมน์สิ่งที่ต้องทำ)…",  // th
        "カードを入力して Enter(ToDo 列に追加)…",  // ja
        "添加卡片,然后按 Enter(加入待办列)…",  // zh
        "新增卡片,然後按 Enter(加入待辦欄)…",  // zh-hant
        "Thêm thẻ rồi nhấn Enter (vào cột Việc cần làm)…",  // vi
        "Tambahkan kartu, lalu Enter (ke kolom Tugas)…",  // id
        "Añade una tarjeta y pulsa Enter (a la columna Tareas)…",  // es
        "Adicione um cartão e pressione Enter (na coluna Tarefas)…",  // pt
        "Karte eingeben, dann Enter (in die Spalte Aufgaben)…",  // de
        "Ajoutez une carte, puis Entrée (dans la colonne Tâches)…",  // fr
        "कार्ड जोड़ें, फिर Enter (कार्य सूची कॉलम में)…",  // hi
        "أضف بطاقة ثم اضغط Enter (إلى عمود المهام)…",  // ar
        "Добавьте карточку и нажмите Enter (в колонку «Задачи»)…"}},  // ru
    {"ws.calendar.placeholder", {
        "YYYY-MM-DD title, then Enter (add event)…",  // en
        "YYYY-MM-DD 제목 입력 후 Enter (일정 추가)…",  // ko
        "YYYY-MM-DD ชื่อเรื่อง แล้วกด Enter (เพิ่มกิจกรรม)…",  // th
        "YYYY-MM-DD タイトルを入力して Enter(予定を追加)…",  // ja
        "YYYY-MM-DD 标题,然后按 Enter(添加事件)…",  // zh
        "YYYY-MM-DD 標題,然後按 Enter(新增活動)…",  // zh-hant
        "YYYY-MM-DD tiêu đề rồi nhấn Enter (thêm sự kiện)…",  // vi
        "YYYY-MM-DD judul, lalu Enter (tambah acara)…",  // id
        "YYYY-MM-DD título y Enter (añadir evento)…",  // es
        "YYYY-MM-DD título e Enter (adicionar evento)…",  // pt
        "YYYY-MM-DD Titel, dann Enter (Termin hinzufügen)…",  // de
        "YYYY-MM-DD titre, puis Entrée (ajouter un événement)…",  // fr
        "YYYY-MM-DD शीर्षक, फिर Enter (इवेंट जोड़ें)…",  // hi
        "YYYY-MM-DD العنوان ثم Enter (إضافة حدث)…",  // ar
        "YYYY-MM-DD название и Enter (добавить событие)…"}},  // ru
    {"ws.views.created", {
        "✓ Created",  // en
        "✓ 생성됨",  // ko
        "✓ สร้างแล้ว",  // th
        "✓ 作成しました",  // ja
        "✓ 已创建",  // zh
        "✓ 已建立",  // zh-hant
        "✓ Đã tạo",  // vi
        "✓ Dibuat",  // id
        "✓ Creado",  // es
        "✓ Criado",  // pt
        "✓ Erstellt",  // de
        "✓ Créé",  // fr
        "✓ बनाया गया",  // hi
        "✓ تم الإنشاء",  // ar
        "✓ Создано"}},  // ru
    {"ws.views.notice", {
        "Created in the folder this window points to:",  // en
        "이 창이 가리키는 폴더에 생성됨:",  // ko
        "สร้างในโฟลเดอร์ที่หน้าต่างนี้ชี้อยู่:",  // th
        "このウィンドウが指すフォルダーに作成しました:",  // ja
        "已在此窗口指向的文件夹中创建:",  // zh
        "已在此視窗指向的資料夾中建立:",  // zh-hant
        "Đã tạo trong thư mục mà cửa sổ này trỏ tới:",  // vi
        "Dibuat di folder yang ditunjuk jendela ini:",  // id
        "Creado en la carpeta a la que apunta esta ventana:",  // es
        "Criado na pasta para a qual esta janela aponta:",  // pt
        "Erstellt im Ordner, auf den dieses Fenster zeigt:",  // de
        "Créé dans le dossier désigné par cette fenêtre :",  // fr
        "इस विंडो के फ़ोल्डर में बनाया गया:",  // hi
        "أُنشئ في المجلد الذي تشير إليه هذه النافذة:",  // ar
        "Создано в папке, на которую указывает это окно:"}},  // ru
    {"ws.views.title", {
        "Create views for this folder",  // en
        "이 폴더에 뷰 만들기",  // ko
        "สร้างมุมมองสำหรับโฟลเดอร์นี้",  // th
        "このフォルダーにビューを作成",  // ja
        "为此文件夹创建视图",  // zh
        "為此資料夾建立檢視",  // zh-hant
        "Tạo các chế độ xem cho thư mục này",  // vi
        "Buat tampilan untuk folder ini",  // id
        "Crear vistas para esta carpeta",  // es
        "Criar visualizações para esta pasta",  // pt
        "Ansichten für diesen Ordner erstellen",  // de
        "Créer des vues pour ce dossier",  // fr
        "इस फ़ोल्डर के लिए व्यू बनाएँ",  // hi
        "إنشاء طرق عرض لهذا المجلد",  // ar
        "Создать представления для этой папки"}},  // ru
    {"ws.rulebook.rules", {
        "Rules",  // en
        "규칙",  // ko
        "กฎ",  // th
        "ルール",  // ja
        "规则",  // zh
        "規則",  // zh-hant
        "Quy tắc",  // vi
        "Aturan",  // id
        "Reglas",  // es
        "Regras",  // pt
        "Regeln",  // de
        "Règles",  // fr
        "नियम",  // hi
        "القواعد",  // ar
        "Правила"}},  // ru
    {"ws.rulebook.edit", {
        "Edit",  // en
        "편집",  // ko
        "แก้ไข",  // th
        "編集",  // ja
        "编辑",  // zh
        "編輯",  // zh-hant
        "Sửa",  // vi
        "Edit",  // id
        "Editar",  // es
        "Editar",  // pt
        "Bearbeiten",  // de
        "Modifier",  // fr
        "संपादित करें",  // hi
        "تعديل",  // ar
        "Изменить"}},  // ru
    {"ws.rulebook.create", {
        "Create",  // en
        "만들기",  // ko
        "สร้าง",  // th
        "作成",  // ja
        "创建",  // zh
        "建立",  // zh-hant
        "Tạo",  // vi
        "Buat",  // id
        "Crear",  // es
        "Criar",  // pt
        "Erstellen",  // de
        "Créer",  // fr
        "बनाएँ",  // hi
        "إنشاء",  // ar
        "Создать"}},  // ru
    {"filemenu.inapp", {
        "Open in editor",  // en
        "편집기에서 열기",  // ko
        "เปิดในตัวแก้ไข",  // th
        "エディターで開く",  // ja
        "在编辑器中打开",  // zh
        "在編輯器中開啟",  // zh-hant
        "Mở trong trình soạn thảo",  // vi
        "Buka di editor",  // id
        "Abrir en el editor",  // es
        "Abrir no editor",  // pt
        "Im Editor öffnen",  // de
        "Ouvrir dans l’éditeur",  // fr
        "एडिटर में खोलें",  // hi
        "فتح في المحرر",  // ar
        "Открыть в редакторе"}},  // ru
    {"filemenu.default", {
        "Open with default app",  // en
        "기본 앱으로 열기",  // ko
        "เปิดด้วยแอปเริ่มต้น",  // th
        "既定のアプリで開く",  // ja
        "用默认应用打开",  // zh
        "以預設應用程式開啟",  // zh-hant
        "Mở bằng ứng dụng mặc định",  // vi
        "Buka dengan aplikasi bawaan",  // id
        "Abrir con la app predeterminada",  // es
        "Abrir com o app padrão",  // pt
        "Mit Standard-App öffnen",  // de
        "Ouvrir avec l’application par défaut",  // fr
        "डिफ़ॉल्ट ऐप से खोलें",  // hi
        "فتح بالتطبيق الافتراضي",  // ar
        "Открыть в приложении по умолчанию"}},  // ru
    {"filemenu.reveal", {
        "Reveal in file manager",  // en
        "파일 관리자에서 보기",  // ko
        "แสดงในตัวจัดการไฟล์",  // th
        "ファイルマネージャーで表示",  // ja
        "在文件管理器中显示",  // zh
        "在檔案管理員中顯示",  // zh-hant
        "Hiện trong trình quản lý tệp",  // vi
        "Tampilkan di pengelola berkas",  // id
        "Mostrar en el gestor de archivos",  // es
        "Mostrar no gerenciador de arquivos",  // pt
        "Im Dateimanager zeigen",  // de
        "Afficher dans le gestionnaire de fichiers",  // fr
        "फ़ाइल मैनेजर में दिखाएँ",  // hi
        "إظهار في مدير الملفات",  // ar
        "Показать в файловом менеджере"}},  // ru
    {"filemenu.new", {
        "New file",  // en
        "새 파일",  // ko
        "ไฟล์ใหม่",  // th
        "新しいファイル",  // ja
        "新建文件",  // zh
        "新增檔案",  // zh-hant
        "Tệp mới",  // vi
        "Berkas baru",  // id
        "Nuevo archivo",  // es
        "Novo arquivo",  // pt
        "Neue Datei",  // de
        "Nouveau fichier",  // fr
        "नई फ़ाइल",  // hi
        "ملف جديد",  // ar
        "Новый файл"}},  // ru
    {"filemenu.rename", {
        "Rename",  // en
        "이름 바꾸기",  // ko
        "เปลี่ยนชื่อ",  // th
        "名前を変更",  // ja
        "重命名",  // zh
        "重新命名",  // zh-hant
        "Đổi tên",  // vi
        "Ganti nama",  // id
        "Cambiar nombre",  // es
        "Renomear",  // pt
        "Umbenennen",  // de
        "Renommer",  // fr
        "नाम बदलें",  // hi
        "إعادة التسمية",  // ar
        "Переименовать"}},  // ru
    {"filemenu.delete", {
        "Move to Trash",  // en
        "휴지통으로 이동",  // ko
        "ย้ายไปถังขยะ",  // th
        "ゴミ箱に移動",  // ja
        "移到废纸篓",  // zh
        "移至垃圾桶",  // zh-hant
        "Chuyển vào Thùng rác",  // vi
        "Pindahkan ke Sampah",  // id
        "Mover a la papelera",  // es
        "Mover para a Lixeira",  // pt
        "In den Papierkorb",  // de
        "Placer dans la corbeille",  // fr
        "ट्रैश में ले जाएँ",  // hi
        "نقل إلى سلة المهملات",  // ar
        "Переместить в корзину"}},  // ru
    {"filemenu.hint", {
        "Enter = confirm · Esc = cancel",  // en
        "Enter = 확인 · Esc = 취소",  // ko
        "Enter = ยืนยัน · Esc = ยกเลิก",  // th
        "Enter = 確定 · Esc = キャンセル",  // ja
        "Enter = 确认 · Esc = 取消",  // zh
        "Enter = 確認 · Esc = 取消",  // zh-hant
        "Enter = xác nhận · Esc = hủy",  // vi
        "Enter = konfirmasi · Esc = batal",  // id
        "Enter = confirmar · Esc = cancelar",  // es
        "Enter = confirmar · Esc = cancelar",  // pt
        "Enter = bestätigen · Esc = abbrechen",  // de
        "Entrée = valider · Échap = annuler",  // fr
        "Enter = पुष्टि · Esc = रद्द",  // hi
        "Enter = تأكيد · Esc = إلغاء",  // ar
        "Enter — подтвердить · Esc — отмена"}},  // ru
    {"cli.question.answer_below", {
        "Type an answer below, then Send.",  // en
        "아래에 답변을 입력한 뒤 보내기를 누르세요.",  // ko
        "พิมพ์คำตอบด้านล่าง แล้วกดส่ง",  // th
        "下に回答を入力して送信してください。",  // ja
        "在下方输入回答,然后点击发送。",  // zh
        "在下方輸入回答,然後按傳送。",  // zh-hant
        "Nhập câu trả lời bên dưới rồi nhấn Gửi.",  // vi
        "Ketik jawaban di bawah, lalu Kirim.",  // id
        "Escribe una respuesta abajo y pulsa Enviar.",  // es
        "Digite uma resposta abaixo e clique em Enviar.",  // pt
        "Gib unten eine Antwort ein und tippe auf Senden.",  // de
        "Saisissez une réponse ci-dessous, puis Envoyer.",  // fr
        "नीचे जवाब लिखें, फिर भेजें दबाएँ।",  // hi
        "اكتب إجابة أدناه ثم اضغط إرسال.",  // ar
        "Введите ответ ниже и нажмите «Отправить»."}},  // ru
    {"cli.question.title", {
        "Answer questions",  // en
        "질문에 답하기",  // ko
        "ตอบคำถาม",  // th
        "質問に回答",  // ja
        "回答问题",  // zh
        "回答問題",  // zh-hant
        "Trả lời câu hỏi",  // vi
        "Jawab pertanyaan",  // id
        "Responder preguntas",  // es
        "Responder perguntas",  // pt
        "Fragen beantworten",  // de
        "Répondre aux questions",  // fr
        "सवालों के जवाब दें",  // hi
        "الإجابة عن الأسئلة",  // ar
        "Ответить на вопросы"}},  // ru
    {"cli.question.waiting", {
        "{v} is waiting",  // en
        "{v}이(가) 기다리는 중",  // ko
        "{v} กำลังรออยู่",  // th
        "{v} が待っています",  // ja
        "{v} 正在等待",  // zh
        "{v} 正在等待",  // zh-hant
        "{v} đang chờ",  // vi
        "{v} sedang menunggu",  // id
        "{v} está esperando",  // es
        "{v} está aguardando",  // pt
        "{v} wartet",  // de
        "{v} attend",  // fr
        "{v} इंतज़ार कर रहा है",  // hi
        "{v} بانتظارك",  // ar
        "{v} ожидает"}},  // ru
    {"cli.install.prompt", {
        "📦 {v} CLI is not installed. Install it now?",  // en
        "📦 {v} CLI가 설치되어 있지 않습니다. 지금 설치할까요?",  // ko
        "📦 ยังไม่ได้ติดตั้ง {v} CLI ติดตั้งตอนนี้เลยไหม?",  // th
        "📦 {v} CLI がインストールされていません。今すぐインストールしますか?",  // ja
        "📦 尚未安装 {v} CLI。现在安装吗?",  // zh
        "📦 尚未安裝 {v} CLI。要立即安裝嗎?",  // zh-hant
        "📦 Chưa cài {v} CLI. Cài ngay bây giờ?",  // vi
        "📦 {v} CLI belum terpasang. Pasang sekarang?",  // id
        "📦 La CLI de {v} no está instalada. ¿Instalarla ahora?",  // es
        "📦 A CLI do {v} não está instalada. Instalar agora?",  // pt
        "📦 Die {v}-CLI ist nicht installiert. Jetzt installieren?",  // de
        "📦 La CLI {v} n’est pas installée. L’installer maintenant ?",  // fr
        "📦 {v} CLI इंस्टॉल नहीं है। अभी इंस्टॉल करें?",  // hi
        "📦 أداة {v} CLI غير مثبتة. هل تريد تثبيتها الآن؟",  // ar
        "📦 {v} CLI не установлен. Установить сейчас?"}},  // ru
    {"cli.install.yes", {
        "Yes, install",  // en
        "예, 설치",  // ko
        "ใช่ ติดตั้ง",  // th
        "はい、インストール",  // ja
        "是,安装",  // zh
        "是,安裝",  // zh-hant
        "Có, cài đặt",  // vi
        "Ya, pasang",  // id
        "Sí, instalar",  // es
        "Sim, instalar",  // pt
        "Ja, installieren",  // de
        "Oui, installer",  // fr
        "हाँ, इंस्टॉल करें",  // hi
        "نعم، ثبّت",  // ar
        "Да, установить"}},  // ru
    {"cli.resume.stopped", {
        "⏹ Stopped",  // en
        "⏹ 중지됨",  // ko
        "⏹ หยุดแล้ว",  // th
        "⏹ 停止しました",  // ja
        "⏹ 已停止",  // zh
        "⏹ 已停止",  // zh-hant
        "⏹ Đã dừng",  // vi
        "⏹ Dihentikan",  // id
        "⏹ Detenido",  // es
        "⏹ Parado",  // pt
        "⏹ Gestoppt",  // de
        "⏹ Arrêté",  // fr
        "⏹ रोका गया",  // hi
        "⏹ متوقف",  // ar
        "⏹ Остановлено"}},  // ru
    {"cli.resume.action", {
        "↻ Resume",  // en
        "↻ 이어서 하기",  // ko
        "↻ ทำต่อ",  // th
        "↻ 再開",  // ja
        "↻ 继续",  // zh
        "↻ 繼續",  // zh-hant
        "↻ Tiếp tục",  // vi
        "↻ Lanjutkan",  // id
        "↻ Reanudar",  // es
        "↻ Retomar",  // pt
        "↻ Fortsetzen",  // de
        "↻ Reprendre",  // fr
        "↻ फिर से शुरू करें",  // hi
        "↻ استئناف",  // ar
        "↻ Продолжить"}},  // ru
    {"cli.login.prompt", {
        "🔐 {v} authentication is required (401). Sign in now?",  // en
        "🔐 {v} 인증이 필요합니다(401). 지금 로그인할까요?",  // ko
        "🔐 ต้องยืนยันตัวตน {v} (401) ลงชื่อเข้าใช้ตอนนี้เลยไหม?",  // th
        "🔐 {v} の認証が必要です(401)。今すぐサインインしますか?",  // ja
        "🔐 需要 {v} 身份验证(401)。现在登录吗?",  // zh
        "🔐 需要 {v} 身分驗證(401)。要立即登入嗎?",  // zh-hant
        "🔐 Cần xác thực {v} (401). Đăng nhập ngay?",  // vi
        "🔐 Autentikasi {v} diperlukan (401). Masuk sekarang?",  // id
        "🔐 {v} requiere autenticación (401). ¿Iniciar sesión ahora?",  // es
        "🔐 O {v} exige autenticação (401). Entrar agora?",  // pt
        "🔐 {v} erfordert eine Anmeldung (401). Jetzt anmelden?",  // de
        "🔐 {v} demande une authentification (401). Se connecter maintenant ?",  // fr
        "🔐 {v} प्रमाणीकरण ज़रूरी है (401)। अभी साइन इन करें?",  // hi
        "🔐 يتطلب {v} المصادقة (401). هل تريد تسجيل الدخول الآن؟",  // ar
        "🔐 {v} требует аутентификации (401). Войти сейчас?"}},  // ru
    {"cli.login.yes", {
        "Yes, sign in",  // en
        "예, 로그인",  // ko
        "ใช่ ลงชื่อเข้าใช้",  // th
        "はい、サインイン",  // ja
        "是,登录",  // zh
        "是,登入",  // zh-hant
        "Có, đăng nhập",  // vi
        "Ya, masuk",  // id
        "Sí, iniciar sesión",  // es
        "Sim, entrar",  // pt
        "Ja, anmelden",  // de
        "Oui, se connecter",  // fr
        "हाँ, साइन इन करें",  // hi
        "نعم، سجّل الدخول",  // ar
        "Да, войти"}},  // ru
    {"dashboard.no_project", {
        "Open a project folder to use the dashboard.",  // en
        "대시보드를 쓰려면 프로젝트 폴더를 여세요.",  // ko
        "เปิดโฟลเดอร์โปรเจกต์เพื่อใช้แดชบอร์ด",  // th
        "ダッシュボードを使うにはプロジェクトフォルダーを開いてください。",  // ja
        "打开项目文件夹即可使用仪表板。",  // zh
        "開啟專案資料夾即可使用儀表板。",  // zh-hant
        "Mở một thư mục dự án để dùng bảng điều khiển.",  // vi
        "Buka folder proyek untuk memakai dasbor.",  // id
        "Abre una carpeta de proyecto para usar el panel.",  // es
        "Abra uma pasta de projeto para usar o painel.",  // pt
        "Öffne einen Projektordner, um das Dashboard zu nutzen.",  // de
        "Ouvrez un dossier de projet pour utiliser le tableau de bord.",  // fr
        "डैशबोर्ड इस्तेमाल करने के लिए प्रोजेक्ट फ़ोल्डर खोलें।",  // hi
        "افتح مجلد مشروع لاستخدام لوحة المعلومات.",  // ar
        "Откройте папку проекта, чтобы пользоваться дашбордом."}},  // ru
    {"dashboard.init_title", {
        "Set up a dashboard",  // en
        "대시보드 시작",  // ko
        "ตั้งค่าแดชบอร์ด",  // th
        "ダッシュボードを設定",  // ja
        "设置仪表板",  // zh
        "設定儀表板",  // zh-hant
        "Thiết lập bảng điều khiển",  // vi
        "Siapkan dasbor",  // id
        "Configurar un panel",  // es
        "Configurar um painel",  // pt
        "Dashboard einrichten",  // de
        "Configurer un tableau de bord",  // fr
        "डैशबोर्ड सेट करें",  // hi
        "إعداد لوحة معلومات",  // ar
        "Настроить дашборд"}},  // ru
    {"dashboard.init_body", {
        "Creates .vantorel/dashboard.md (rules) + dashboard.local.toml (secrets, gitignored). The agent then builds project dashboards on request.",  // en
        ".vantorel/dashboard.md(규약) + dashboard.local.toml(시크릿, gitignore) 생성. 이후 에이전트가 말로 프로젝트 대시보드를 만듭니다.",  // ko
        "สร้าง .vantorel/dashboard.md (กฎ) + dashboard.local.toml (ข้อมูลลับ, อยู่ใน gitignore) จากนั้นเอเจนต์จะสร้างแดชบอร์ดโปรเจกต์เมื่อคุณขอ",  // th
        ".vantorel/dashboard.md(ルール)と dashboard.local.toml(秘密情報、gitignore 対象)を作成します。その後、依頼に応じてエージェントがプロジェクトのダッシュボードを作ります。",  // ja
        "创建 .vantorel/dashboard.md(规则)+ dashboard.local.toml(密钥,已加入 gitignore)。之后助手会按要求构建项目仪表板。",  // zh
        "建立 .vantorel/dashboard.md(規則)+ dashboard.local.toml(機密,已加入 gitignore)。之後助理會依要求建置專案儀表板。",  // zh-hant
        "Tạo .vantorel/dashboard.md (quy tắc) + dashboard.local.toml (thông tin bí mật, đã gitignore). Sau đó tác nhân sẽ xây dựng bảng điều khiển dự án theo yêu cầu.",  // vi
        "Membuat .vantorel/dashboard.md (aturan) + dashboard.local.toml (rahasia, di-gitignore). Setelah itu agen membuat dasbor proyek sesuai permintaan.",  // id
        "Crea .vantorel/dashboard.md (reglas) + dashboard.local.toml (secretos, en gitignore). Luego el agente crea paneles del proyecto cuando se lo pidas.",  // es
        "Cria .vantorel/dashboard.md (regras) + dashboard.local.toml (segredos, no gitignore). Depois o agente cria painéis do projeto quando você pedir.",  // pt
        "Legt .vantorel/dashboard.md (Regeln) + dashboard.local.toml (Geheimnisse, per gitignore ausgeschlossen) an. Danach baut der Agent auf Wunsch Projekt-Dashboards.",  // de
        "Crée .vantorel/dashboard.md (règles) + dashboard.local.toml (secrets, ignoré par git). L’agent construit ensuite des tableaux de bord du projet à la demande.",  // fr
        ".vantorel/dashboard.md (नियम) + dashboard.local.toml (गोपनीय जानकारी, gitignore में) बनाता है। इसके बाद एजेंट अनुरोध पर प्रोजेक्ट डैशबोर्ड बनाता है।",  // hi
        "ينشئ .vantorel/dashboard.md (القواعد) و dashboard.local.toml (الأسرار، مستبعد عبر gitignore). بعدها يبني الوكيل لوحات معلومات المشروع عند الطلب.",  // ar
        "Создаёт .vantorel/dashboard.md (правила) + dashboard.local.toml (секреты, в gitignore). Затем агент по запросу строит дашборды проекта."}},  // ru
    {"dashboard.init_btn", {
        "Create dashboard.md",  // en
        "대시보드 시작",  // ko
        "สร้าง dashboard.md",  // th
        "dashboard.md を作成",  // ja
        "创建 dashboard.md",  // zh
        "建立 dashboard.md",  // zh-hant
        "Tạo dashboard.md",  // vi
        "Buat dashboard.md",  // id
        "Crear dashboard.md",  // es
        "Criar dashboard.md",  // pt
        "dashboard.md erstellen",  // de
        "Créer dashboard.md",  // fr
        "dashboard.md बनाएँ",  // hi
        "إنشاء dashboard.md",  // ar
        "Создать dashboard.md"}},  // ru
    {"dashboard.ready_title", {
        "Dashboard ready",  // en
        "대시보드 준비 완료",  // ko
        "แดชบอร์ดพร้อมแล้ว",  // th
        "ダッシュボードの準備ができました",  // ja
        "仪表板已就绪",  // zh
        "儀表板已就緒",  // zh-hant
        "Bảng điều khiển đã sẵn sàng",  // vi
        "Dasbor siap",  // id
        "Panel listo",  // es
        "Painel pronto",  // pt
        "Dashboard bereit",  // de
        "Tableau de bord prêt",  // fr
        "डैशबोर्ड तैयार है",  // hi
        "لوحة المعلومات جاهزة",  // ar
        "Дашборд готов"}},  // ru
    {"dashboard.ready_body", {
        "Run `bun dev` in the dashboard project, then open. Ask the agent to add/edit project dashboards.",  // en
        "대시보드 프로젝트에서 `bun dev`를 실행한 뒤 여세요. 프로젝트 대시보드 추가/수정은 에이전트에게 요청하세요.",  // ko
        "รัน `bun dev` ในโปรเจกต์แดชบอร์ด แล้วเปิด ขอให้เอเจนต์เพิ่ม/แก้ไขแดชบอร์ดโปรเจกต์ได้",  // th
        "ダッシュボードのプロジェクトで `bun dev` を実行してから開いてください。プロジェクトのダッシュボードの追加・編集はエージェントに依頼できます。",  // ja
        "在仪表板项目中运行 `bun dev`,然后打开。可让助手添加/编辑项目仪表板。",  // zh
        "在儀表板專案中執行 `bun dev`,然後開啟。可請助理新增/編輯專案儀表板。",  // zh-hant
        "Chạy `bun dev` trong dự án bảng điều khiển rồi mở. Nhờ tác nhân thêm/sửa bảng điều khiển dự án.",  // vi
        "Jalankan `bun dev` di proyek dasbor, lalu buka. Minta agen menambah/mengedit dasbor proyek.",  // id
        "Ejecuta `bun dev` en el proyecto del panel y ábrelo. Pide al agente que añada o edite paneles del proyecto.",  // es
        "Execute `bun dev` no projeto do painel e abra. Peça ao agente para adicionar/editar painéis do projeto.",  // pt
        "Führe `bun dev` im Dashboard-Projekt aus und öffne es dann. Bitte den Agenten, Projekt-Dashboards hinzuzufügen oder zu ändern.",  // de
        "Lancez `bun dev` dans le projet du tableau de bord, puis ouvrez-le. Demandez à l’agent d’ajouter ou de modifier des tableaux de bord.",  // fr
        "डैशबोर्ड प्रोजेक्ट में `bun dev` चलाएँ, फिर खोलें। प्रोजेक्ट डैशबोर्ड जोड़ने/बदलने के लिए एजेंट से कहें।",  // hi
        "شغّل `bun dev` في مشروع لوحة المعلومات ثم افتحها. اطلب من الوكيل إضافة لوحات معلومات المشروع أو تعديلها.",  // ar
        "Запустите `bun dev` в проекте дашборда, затем откройте его. Попросите агента добавить или изменить дашборды проекта."}},  // ru
    {"dashboard.open_btn", {
        "Open dashboard",  // en
        "대시보드 열기",  // ko
        "เปิดแดชบอร์ด",  // th
        "ダッシュボードを開く",  // ja
        "打开仪表板",  // zh
        "開啟儀表板",  // zh-hant
        "Mở bảng điều khiển",  // vi
        "Buka dasbor",  // id
        "Abrir panel",  // es
        "Abrir painel",  // pt
        "Dashboard öffnen",  // de
        "Ouvrir le tableau de bord",  // fr
        "डैशबोर्ड खोलें",  // hi
        "فتح لوحة المعلومات",  // ar
        "Открыть дашборд"}},  // ru
    {"limit.reached", {
        "Usage limit reached",  // en
        "사용 한도에 도달했습니다",  // ko
        "ถึงขีดจำกัดการใช้งานแล้ว",  // th
        "利用上限に達しました",  // ja
        "已达到使用上限",  // zh
        "已達使用上限",  // zh-hant
        "Đã đạt giới hạn sử dụng",  // vi
        "Batas penggunaan tercapai",  // id
        "Se alcanzó el límite de uso",  // es
        "Limite de uso atingido",  // pt
        "Nutzungslimit erreicht",  // de
        "Limite d’utilisation atteinte",  // fr
        "उपयोग सीमा पूरी हो गई",  // hi
        "تم بلوغ حد الاستخدام",  // ar
        "Достигнут лимит использования"}},  // ru
    {"pane_hint.title", {
        "Move between panes",  // en
        "창 사이 이동",  // ko
        "ย้ายระหว่างบานหน้าต่าง",  // th
        "ペイン間を移動",  // ja
        "在窗格之间移动",  // zh
        "在窗格之間移動",  // zh-hant
        "Di chuyển giữa các khung",  // vi
        "Berpindah antarpanel",  // id
        "Moverse entre paneles",  // es
        "Mover entre painéis",  // pt
        "Zwischen Bereichen wechseln",  // de
        "Passer d’un volet à l’autre",  // fr
        "पैन के बीच जाएँ",  // hi
        "التنقل بين الأجزاء",  // ar
        "Переход между панелями"}},  // ru
    {"pane_hint.body", {
        "Use this shortcut to move focus between split panes. See all shortcuts in Settings › Shortcuts.",  // en
        "이 단축키로 분할 창 사이에서 포커스를 옮길 수 있습니다. 모든 단축키는 설정 › 단축키에서 확인하세요.",  // ko
        "ใช้ปุ่มลัดนี้เพื่อย้ายโฟกัสระหว่างบานหน้าต่างแยก ดูปุ่มลัดทั้งหมดได้ที่ การตั้งค่า › ปุ่มลัด",  // th
        "このショートカットで分割ペイン間のフォーカスを移動できます。すべてのショートカットは 設定 › ショートカット で確認できます。",  // ja
        "使用此快捷键可在分屏窗格之间移动焦点。所有快捷键见 设置 › 快捷键。",  // zh
        "使用此快速鍵可在分割窗格之間移動焦點。所有快速鍵請見 設定 › 快速鍵。",  // zh-hant
        "Dùng phím tắt này để chuyển tiêu điểm giữa các khung chia. Xem mọi phím tắt trong Cài đặt › Phím tắt.",  // vi
        "Gunakan pintasan ini untuk memindahkan fokus antarpanel terpisah. Lihat semua pintasan di Pengaturan › Pintasan.",  // id
        "Usa este atajo para mover el foco entre paneles divididos. Consulta todos los atajos en Ajustes › Atajos.",  // es
        "Use este atalho para mover o foco entre painéis divididos. Veja todos os atalhos em Configurações › Atalhos.",  // pt
        "Mit diesem Tastenkürzel wechselst du den Fokus zwischen geteilten Bereichen. Alle Tastenkürzel findest du unter Einstellungen › Tastenkürzel.",  // de
        "Utilisez ce raccourci pour déplacer le focus entre les volets. Tous les raccourcis sont dans Paramètres › Raccourcis.",  // fr
        "विभाजित पैन के बीच फ़ोकस बदलने के लिए यह शॉर्टकट इस्तेमाल करें। सभी शॉर्टकट सेटिंग्स › शॉर्टकट में देखें।",  // hi
        "استخدم هذا الاختصار لنقل التركيز بين الأجزاء المقسّمة. اطّلع على كل الاختصارات في الإعدادات › الاختصارات.",  // ar
        "Этим сочетанием клавиш фокус переходит между разделёнными панелями. Все сочетания — в разделе Настройки › Горячие клавиши."}},  // ru
    {"help.title", {
        "Help & shortcuts",  // en
        "도움말 및 단축키",  // ko
        "ความช่วยเหลือและปุ่มลัด",  // th
        "ヘルプとショートカット",  // ja
        "帮助与快捷键",  // zh
        "說明與快速鍵",  // zh-hant
        "Trợ giúp & phím tắt",  // vi
        "Bantuan & pintasan",  // id
        "Ayuda y atajos",  // es
        "Ajuda e atalhos",  // pt
        "Hilfe & Tastenkürzel",  // de
        "Aide et raccourcis",  // fr
        "सहायता और शॉर्टकट",  // hi
        "المساعدة والاختصارات",  // ar
        "Справка и горячие клавиши"}},  // ru
    {"help.modes_title", {
        "Two modes",  // en
        "두 가지 모드",  // ko
        "สองโหมด",  // th
        "2 つのモード",  // ja
        "两种模式",  // zh
        "兩種模式",  // zh-hant
        "Hai chế độ",  // vi
        "Dua mode",  // id
        "Dos modos",  // es
        "Dois modos",  // pt
        "Zwei Modi",  // de
        "Deux modes",  // fr
        "दो मोड",  // hi
        "وضعان",  // ar
        "Два режима"}},  // ru
    {"help.shortcuts_title", {
        "Keyboard shortcuts",  // en
        "키보드 단축키",  // ko
        "ปุ่มลัดแป้นพิมพ์",  // th
        "キーボードショートカット",  // ja
        "键盘快捷键",  // zh
        "鍵盤快速鍵",  // zh-hant
        "Phím tắt bàn phím",  // vi
        "Pintasan keyboard",  // id
        "Atajos de teclado",  // es
        "Atalhos de teclado",  // pt
        "Tastenkürzel",  // de
        "Raccourcis clavier",  // fr
        "कीबोर्ड शॉर्टकट",  // hi
        "اختصارات لوحة المفاتيح",  // ar
        "Сочетания клавиш"}},  // ru
    {"help.rulebook_title", {
        "Workspace rules (.vantorel)",  // en
        "워크스페이스 규칙 (.vantorel)",  // ko
        "กฎของพื้นที่ทำงาน (.vantorel)",  // th
        "ワークスペースのルール(.vantorel)",  // ja
        "工作区规则(.vantorel)",  // zh
        "工作區規則(.vantorel)",  // zh-hant
        "Quy tắc không gian làm việc (.vantorel)",  // vi
        "Aturan ruang kerja (.vantorel)",  // id
        "Reglas del espacio de trabajo (.vantorel)",  // es
        "Regras do espaço de trabalho (.vantorel)",  // pt
        "Arbeitsbereich-Regeln (.vantorel)",  // de
        "Règles de l’espace de travail (.vantorel)",  // fr
        "वर्कस्पेस नियम (.vantorel)",  // hi
        "قواعد مساحة العمل (.vantorel)",  // ar
        "Правила рабочей области (.vantorel)"}},  // ru
    {"help.rulebook_body", {
        "Each project folder can hold .vantorel/*.md rulebooks (dashboard, kanban, calendar). The agent reads and follows them. Open a workspace view (＋) to create them.",  // en
        "각 프로젝트 폴더에는 .vantorel/*.md 규칙집(대시보드, 칸반, 캘린더)을 둘 수 있습니다. 에이전트가 이를 읽고 따릅니다. 만들려면 워크스페이스 뷰(＋)를 여세요.",  // ko
        "แต่ละโฟลเดอร์โปรเจกต์มีสมุดกฎ .vantorel/*.md ได้ (แดชบอร์ด คัมบัง ปฏิทิน) เอเจนต์จะอ่านและปฏิบัติตาม เปิดมุมมองพื้นที่ทำงาน (＋) เพื่อสร้าง",  // th
        "各プロジェクトフォルダーには .vantorel/*.md のルールブック(ダッシュボード、カンバン、カレンダー)を置けます。エージェントはそれを読んで従います。作成するにはワークスペースのビュー(＋)を開いてください。",  // ja
        "每个项目文件夹都可以包含 .vantorel/*.md 规则手册(仪表板、看板、日历)。助手会读取并遵循它们。打开工作区视图(＋)即可创建。",  // zh
        "每個專案資料夾都可以包含 .vantorel/*.md 規則手冊(儀表板、看板、行事曆)。助理會讀取並遵循它們。開啟工作區檢視(＋)即可建立。",  // zh-hant
        "Mỗi thư mục dự án có thể chứa các sổ quy tắc .vantorel/*.md (bảng điều khiển, kanban, lịch). Tác nhân sẽ đọc và làm theo. Mở một chế độ xem không gian làm việc (＋) để tạo.",  // vi
        "Setiap folder proyek dapat memuat buku aturan .vantorel/*.md (dasbor, kanban, kalender). Agen membaca dan mengikutinya. Buka tampilan ruang kerja (＋) untuk membuatnya.",  // id
        "Cada carpeta de proyecto puede tener reglamentos .vantorel/*.md (panel, kanban, calendario). El agente los lee y los sigue. Abre una vista del espacio de trabajo (＋) para crearlos.",  // es
        "Cada pasta de projeto pode ter livros de regras .vantorel/*.md (painel, kanban, calendário). O agente os lê e segue. Abra uma visualização do espaço de trabalho (＋) para criá-los.",  // pt
        "Jeder Projektordner kann Regelwerke .vantorel/*.md enthalten (Dashboard, Kanban, Kalender). Der Agent liest sie und hält sich daran. Öffne eine Arbeitsbereich-Ansicht (＋), um sie zu erstellen.",  // de
        "Chaque dossier de projet peut contenir des règles .vantorel/*.md (tableau de bord, kanban, calendrier). L’agent les lit et les suit. Ouvrez une vue d’espace de travail (＋) pour les créer.",  // fr
        "हर प्रोजेक्ट फ़ोल्डर में .vantorel/*.md नियम-पुस्तिकाएँ (डैशबोर्ड, कानबान, कैलेंडर) रखी जा सकती हैं। एजेंट उन्हें पढ़ता है और उनका पालन करता है। उन्हें बनाने के लिए वर्कस्पेस व्यू (＋) खोलें।",  // hi
        "يمكن أن يحتوي كل مجلد مشروع على كتيّبات قواعد .vantorel/*.md (لوحة المعلومات، كانبان، التقويم). يقرؤها الوكيل ويلتزم بها. افتح طريقة عرض لمساحة العمل (＋) لإنشائها.",  // ar
        "В каждой папке проекта могут быть своды правил .vantorel/*.md (дашборд, канбан, календарь). Агент читает их и следует им. Чтобы создать их, откройте представление рабочей области (＋)."}},  // ru
    {"onboarding.welcome_title", {
        "Welcome to Vantorel",  // en
        "Vantorel에 오신 것을 환영합니다",  // ko
        "ยินดีต้อนรับสู่ Vantorel",  // th
        "Vantorel へようこそ",  // ja
        "欢迎使用 Vantorel",  // zh
        "歡迎使用 Vantorel",  // zh-hant
        "Chào mừng đến với Vantorel",  // vi
        "Selamat datang di Vantorel",  // id
        "Te damos la bienvenida a Vantorel",  // es
        "Boas-vindas ao Vantorel",  // pt
        "Willkommen bei Vantorel",  // de
        "Bienvenue dans Vantorel",  // fr
        "Vantorel में आपका स्वागत है",  // hi
        "مرحبًا بك في Vantorel",  // ar
        "Добро пожаловать в Vantorel"}},  // ru
    {"onboarding.welcome_body", {
        "A native coding agent with a built-in multiplexer — switch between two modes and run agents side by side.",  // en
        "멀티플렉서를 내장한 네이티브 코딩 에이전트 — 두 가지 모드를 오가며 에이전트를 나란히 실행하세요.",  // ko
        "เอเจนต์เขียนโค้ดแบบเนทีฟพร้อมมัลติเพล็กเซอร์ในตัว — สลับระหว่างสองโหมดและรันเอเจนต์เคียงข้างกัน",  // th
        "マルチプレクサーを内蔵したネイティブのコーディングエージェント — 2 つのモードを切り替え、エージェントを並べて実行できます。",  // ja
        "内置多路复用器的原生编程助手 — 在两种模式间切换,并排运行多个助手。",  // zh
        "內建多工器的原生程式設計助理 — 在兩種模式間切換,並排執行多個助理。",  // zh-hant
        "Tác nhân lập trình gốc có sẵn bộ ghép kênh — chuyển giữa hai chế độ và chạy các tác nhân song song.",  // vi
        "Agen pemrograman native dengan multiplexer bawaan — beralih antara dua mode dan jalankan agen berdampingan.",  // id
        "Un agente de programación nativo con multiplexor integrado: cambia entre dos modos y ejecuta agentes en paralelo.",  // es
        "Um agente de programação nativo com multiplexador embutido — alterne entre dois modos e execute agentes lado a lado.",  // pt
        "Ein nativer Coding-Agent mit eingebautem Multiplexer — wechsle zwischen zwei Modi und lass Agenten nebeneinander laufen.",  // de
        "Un agent de code natif avec multiplexeur intégré — passez d’un mode à l’autre et lancez des agents côte à côte.",  // fr
        "बिल्ट-इन मल्टीप्लेक्सर वाला नेटिव कोडिंग एजेंट — दो मोड के बीच स्विच करें और एजेंटों को साथ-साथ चलाएँ।",  // hi
        "وكيل برمجة أصلي مع معدد إرسال مدمج — بدّل بين وضعين وشغّل الوكلاء جنبًا إلى جنب.",  // ar
        "Нативный агент для программирования со встроенным мультиплексором — переключайтесь между двумя режимами и запускайте агентов бок о бок."}},  // ru
    {"onboarding.open_body", {
        "Pick a folder to start. The agent works inside it — sessions, files and dashboards live per folder.",  // en
        "시작하려면 폴더를 선택하세요. 에이전트는 그 안에서 작업하며, 세션·파일·대시보드는 폴더별로 관리됩니다.",  // ko
        "เลือกโฟลเดอร์เพื่อเริ่มต้น เอเจนต์จะทำงานภายในโฟลเดอร์นั้น — เซสชัน ไฟล์ และแดชบอร์ดแยกตามโฟลเดอร์",  // th
        "フォルダーを選んで始めましょう。エージェントはその中で作業します — セッション、ファイル、ダッシュボードはフォルダーごとに保存されます。",  // ja
        "选择一个文件夹开始。助手在其中工作 — 会话、文件和仪表板按文件夹存放。",  // zh
        "選擇一個資料夾開始。助理在其中工作 — 工作階段、檔案與儀表板依資料夾存放。",  // zh-hant
        "Chọn một thư mục để bắt đầu. Tác nhân làm việc bên trong đó — phiên, tệp và bảng điều khiển được lưu theo từng thư mục.",  // vi
        "Pilih folder untuk memulai. Agen bekerja di dalamnya — sesi, berkas, dan dasbor tersimpan per folder.",  // id
        "Elige una carpeta para empezar. El agente trabaja dentro de ella: sesiones, archivos y paneles se guardan por carpeta.",  // es
        "Escolha uma pasta para começar. O agente trabalha dentro dela — sessões, arquivos e painéis ficam em cada pasta.",  // pt
        "Wähle zum Start einen Ordner. Der Agent arbeitet darin — Sitzungen, Dateien und Dashboards gehören jeweils zu einem Ordner.",  // de
        "Choisissez un dossier pour commencer. L’agent travaille à l’intérieur — sessions, fichiers et tableaux de bord sont propres à chaque dossier.",  // fr
        "शुरू करने के लिए एक फ़ोल्डर चुनें। एजेंट उसी के अंदर काम करता है — सत्र, फ़ाइलें और डैशबोर्ड हर फ़ोल्डर के अलग रहते हैं।",  // hi
        "اختر مجلدًا للبدء. يعمل الوكيل داخله — الجلسات والملفات ولوحات المعلومات خاصة بكل مجلد.",  // ar
        "Выберите папку, чтобы начать. Агент работает внутри неё — сеансы, файлы и дашборды у каждой папки свои."}},  // ru
    {"onboarding.help_hint", {
        "Reopen this anytime from the ? button, top-right.",  // en
        "오른쪽 위의 ? 버튼으로 언제든 다시 열 수 있습니다.",  // ko
        "เปิดหน้านี้ได้อีกทุกเมื่อจากปุ่ม ? ที่มุมขวาบน",  // th
        "右上の ? ボタンからいつでも再表示できます。",  // ja
        "随时可以通过右上角的 ? 按钮重新打开。",  // zh
        "隨時可從右上角的 ? 按鈕重新開啟。",  // zh-hant
        "Mở lại bất cứ lúc nào bằng nút ? ở góc trên bên phải.",  // vi
        "Buka lagi kapan saja dari tombol ? di kanan atas.",  // id
        "Vuelve a abrirlo cuando quieras con el botón ? de arriba a la derecha.",  // es
        "Reabra quando quiser pelo botão ? no canto superior direito.",  // pt
        "Jederzeit wieder über die Schaltfläche ? oben rechts aufrufbar.",  // de
        "Rouvrez-le à tout moment avec le bouton ? en haut à droite.",  // fr
        "इसे कभी भी ऊपर दाईं ओर के ? बटन से फिर खोलें।",  // hi
        "أعد فتح هذا في أي وقت من الزر ? أعلى اليمين.",  // ar
        "Это окно можно снова открыть кнопкой ? в правом верхнем углу."}},  // ru
    {"onboarding.next", {
        "Next",  // en
        "다음",  // ko
        "ถัดไป",  // th
        "次へ",  // ja
        "下一步",  // zh
        "下一步",  // zh-hant
        "Tiếp",  // vi
        "Berikutnya",  // id
        "Siguiente",  // es
        "Próximo",  // pt
        "Weiter",  // de
        "Suivant",  // fr
        "आगे",  // hi
        "التالي",  // ar
        "Далее"}},  // ru
    {"onboarding.back", {
        "Back",  // en
        "이전",  // ko
        "ย้อนกลับ",  // th
        "戻る",  // ja
        "上一步",  // zh
        "上一步",  // zh-hant
        "Quay lại",  // vi
        "Kembali",  // id
        "Atrás",  // es
        "Voltar",  // pt
        "Zurück",  // de
        "Retour",  // fr
        "पीछे",  // hi
        "رجوع",  // ar
        "Назад"}},  // ru
    {"onboarding.skip", {
        "Skip",  // en
        "건너뛰기",  // ko
        "ข้าม",  // th
        "スキップ",  // ja
        "跳过",  // zh
        "略過",  // zh-hant
        "Bỏ qua",  // vi
        "Lewati",  // id
        "Omitir",  // es
        "Pular",  // pt
        "Überspringen",  // de
        "Passer",  // fr
        "छोड़ें",  // hi
        "تخطي",  // ar
        "Пропустить"}},  // ru
    {"onboarding.start", {
        "Get started",  // en
        "시작하기",  // ko
        "เริ่มต้นใช้งาน",  // th
        "はじめる",  // ja
        "开始使用",  // zh
        "開始使用",  // zh-hant
        "Bắt đầu",  // vi
        "Mulai",  // id
        "Empezar",  // es
        "Começar",  // pt
        "Los geht’s",  // de
        "Commencer",  // fr
        "शुरू करें",  // hi
        "ابدأ الآن",  // ar
        "Начать"}},  // ru
    {"pair.title", {
        "Connect phone",  // en
        "휴대폰 연결",  // ko
        "เชื่อมต่อโทรศัพท์",  // th
        "スマートフォンを接続",  // ja
        "连接手机",  // zh
        "連接手機",  // zh-hant
        "Kết nối điện thoại",  // vi
        "Hubungkan ponsel",  // id
        "Conectar teléfono",  // es
        "Conectar celular",  // pt
        "Handy verbinden",  // de
        "Connecter un téléphone",  // fr
        "फ़ोन कनेक्ट करें",  // hi
        "ربط الهاتف",  // ar
        "Подключить телефон"}},  // ru
    {"pair.hint", {
        "Enter the code or scan the QR in mobile Vantorel",  // en
        "모바일 Vantorel에서 코드를 입력하거나 QR을 스캔하세요",  // ko
        "ป้อนรหัสหรือสแกน QR ใน Vantorel บนมือถือ",  // th
        "モバイル版 Vantorel でコードを入力するか QR をスキャンしてください",  // ja
        "在手机版 Vantorel 中输入代码或扫描二维码",  // zh
        "在行動版 Vantorel 中輸入代碼或掃描 QR 碼",  // zh-hant
        "Nhập mã hoặc quét QR trong Vantorel trên di động",  // vi
        "Masukkan kode atau pindai QR di Vantorel seluler",  // id
        "Introduce el código o escanea el QR en Vantorel para móvil",  // es
        "Digite o código ou escaneie o QR no Vantorel para celular",  // pt
        "Gib den Code ein oder scanne den QR-Code in der mobilen Vantorel-App",  // de
        "Saisissez le code ou scannez le QR dans Vantorel mobile",  // fr
        "मोबाइल Vantorel में कोड डालें या QR स्कैन करें",  // hi
        "أدخل الرمز أو امسح رمز QR في تطبيق Vantorel للجوال",  // ar
        "Введите код или отсканируйте QR в мобильном Vantorel"}},  // ru
    {"pair.generating", {
        "Generating code…",  // en
        "코드 생성 중…",  // ko
        "กำลังสร้างรหัส…",  // th
        "コードを生成中…",  // ja
        "正在生成代码…",  // zh
        "正在產生代碼…",  // zh-hant
        "Đang tạo mã…",  // vi
        "Membuat kode…",  // id
        "Generando código…",  // es
        "Gerando código…",  // pt
        "Code wird erzeugt…",  // de
        "Génération du code…",  // fr
        "कोड बनाया जा रहा है…",  // hi
        "جارٍ إنشاء الرمز…",  // ar
        "Создание кода…"}},  // ru
    {"pair.noapp", {
        "No app yet? Download it at https://vantorel.app/mobile",  // en
        "앱이 없나요? https://vantorel.app/mobile 에서 다운로드하세요.",  // ko
        "ยังไม่มีแอปใช่ไหม ดาวน์โหลดได้ที่ https://vantorel.app/mobile",  // th
        "アプリをお持ちでない場合は https://vantorel.app/mobile からダウンロードしてください。",  // ja
        "还没有应用?请前往 https://vantorel.app/mobile 下载。",  // zh
        "還沒有應用程式?請前往 https://vantorel.app/mobile 下載。",  // zh-hant
        "Chưa có ứng dụng? Tải về tại https://vantorel.app/mobile",  // vi
        "Belum punya aplikasinya? Unduh di https://vantorel.app/mobile",  // id
        "¿No tienes la app? Descárgala en https://vantorel.app/mobile",  // es
        "Não tem o app? Baixe em https://vantorel.app/mobile",  // pt
        "Noch keine App? Lade sie unter https://vantorel.app/mobile herunter.",  // de
        "Pas encore l’application ? Téléchargez-la sur https://vantorel.app/mobile",  // fr
        "ऐप नहीं है? https://vantorel.app/mobile से डाउनलोड करें।",  // hi
        "لا تملك التطبيق؟ نزّله من https://vantorel.app/mobile",  // ar
        "Нет приложения? Скачайте его на https://vantorel.app/mobile"}},  // ru
    {"sessions.empty_folder", {
        "No sessions in this folder yet — start a conversation.",  // en
        "이 폴더에는 아직 세션이 없습니다 — 대화를 시작하세요.",  // ko
        "โฟลเดอร์นี้ยังไม่มีเซสชัน — เริ่มบทสนทนาได้เลย",  // th
        "このフォルダーにはまだセッションがありません — 会話を始めましょう。",  // ja
        "此文件夹中还没有会话 — 开始一段对话吧。",  // zh
        "此資料夾中還沒有工作階段 — 開始一段對話吧。",  // zh-hant
        "Thư mục này chưa có phiên nào — hãy bắt đầu một cuộc trò chuyện.",  // vi
        "Belum ada sesi di folder ini — mulai percakapan.",  // id
        "Aún no hay sesiones en esta carpeta: empieza una conversación.",  // es
        "Ainda não há sessões nesta pasta — comece uma conversa.",  // pt
        "In diesem Ordner gibt es noch keine Sitzungen — starte eine Unterhaltung.",  // de
        "Aucune session dans ce dossier pour l’instant — lancez une conversation.",  // fr
        "इस फ़ोल्डर में अभी कोई सत्र नहीं है — बातचीत शुरू करें।",  // hi
        "لا توجد جلسات في هذا المجلد بعد — ابدأ محادثة.",  // ar
        "В этой папке пока нет сеансов — начните беседу."}},  // ru
    {"summary.today", {
        "📋 Today's summary",  // en
        "📋 오늘의 요약",  // ko
        "📋 สรุปของวันนี้",  // th
        "📋 今日のまとめ",  // ja
        "📋 今日摘要",  // zh
        "📋 今日摘要",  // zh-hant
        "📋 Tóm tắt hôm nay",  // vi
        "📋 Ringkasan hari ini",  // id
        "📋 Resumen de hoy",  // es
        "📋 Resumo de hoje",  // pt
        "📋 Zusammenfassung von heute",  // de
        "📋 Résumé du jour",  // fr
        "📋 आज का सारांश",  // hi
        "📋 ملخص اليوم",  // ar
        "📋 Сводка за сегодня"}},  // ru
    {"perf.stutter", {
        "⚠ Brief stutter",  // en
        "⚠ 잠깐 끊김",  // ko
        "⚠ กระตุกชั่วครู่",  // th
        "⚠ 一時的なカクつき",  // ja
        "⚠ 短暂卡顿",  // zh
        "⚠ 短暫卡頓",  // zh-hant
        "⚠ Giật hình trong giây lát",  // vi
        "⚠ Tersendat sesaat",  // id
        "⚠ Breve tirón",  // es
        "⚠ Travamento breve",  // pt
        "⚠ Kurzes Ruckeln",  // de
        "⚠ Bref ralentissement",  // fr
        "⚠ थोड़ी देर की रुकावट",  // hi
        "⚠ تقطّع قصير",  // ar
        "⚠ Кратковременное подтормаживание"}},  // ru
    {"editor.unsaved", {
        "● Unsaved",  // en
        "● 저장 안 됨",  // ko
        "● ยังไม่ได้บันทึก",  // th
        "● 未保存",  // ja
        "● 未保存",  // zh
        "● 未儲存",  // zh-hant
        "● Chưa lưu",  // vi
        "● Belum disimpan",  // id
        "● Sin guardar",  // es
        "● Não salvo",  // pt
        "● Nicht gespeichert",  // de
        "● Non enregistré",  // fr
        "● सहेजा नहीं गया",  // hi
        "● غير محفوظ",  // ar
        "● Не сохранено"}},  // ru
    {"editor.external_changed", {
        "⚠ Changed externally — Ctrl+S again to overwrite",  // en
        "⚠ 외부에서 변경됨 — 덮어쓰려면 Ctrl+S를 다시 누르세요",  // ko
        "⚠ มีการเปลี่ยนแปลงจากภายนอก — กด Ctrl+S อีกครั้งเพื่อเขียนทับ",  // th
        "⚠ 外部で変更されました — 上書きするにはもう一度 Ctrl+S",  // ja
        "⚠ 文件已在外部更改 — 再按一次 Ctrl+S 覆盖",  // zh
        "⚠ 檔案已在外部變更 — 再按一次 Ctrl+S 覆寫",  // zh-hant
        "⚠ Đã thay đổi bên ngoài — nhấn Ctrl+S lần nữa để ghi đè",  // vi
        "⚠ Diubah dari luar — tekan Ctrl+S lagi untuk menimpa",  // id
        "⚠ Modificado externamente: pulsa Ctrl+S otra vez para sobrescribir",  // es
        "⚠ Alterado externamente — pressione Ctrl+S de novo para sobrescrever",  // pt
        "⚠ Extern geändert — erneut Strg+S zum Überschreiben",  // de
        "⚠ Modifié ailleurs — Ctrl+S à nouveau pour écraser",  // fr
        "⚠ बाहर से बदला गया — ओवरराइट करने के लिए फिर से Ctrl+S दबाएँ",  // hi
        "⚠ تغيّر من خارج المحرر — اضغط Ctrl+S مجددًا للكتابة فوقه",  // ar
        "⚠ Изменён извне — нажмите Ctrl+S ещё раз, чтобы перезаписать"}},  // ru
    {"editor.readonly", {
        "Read only",  // en
        "읽기 전용",  // ko
        "อ่านอย่างเดียว",  // th
        "読み取り専用",  // ja
        "只读",  // zh
        "唯讀",  // zh-hant
        "Chỉ đọc",  // vi
        "Hanya baca",  // id
        "Solo lectura",  // es
        "Somente leitura",  // pt
        "Schreibgeschützt",  // de
        "Lecture seule",  // fr
        "केवल पढ़ने के लिए",  // hi
        "للقراءة فقط",  // ar
        "Только чтение"}},  // ru
    {"editor.save", {
        "Save Ctrl+S",  // en
        "저장 Ctrl+S",  // ko
        "บันทึก Ctrl+S",  // th
        "保存 Ctrl+S",  // ja
        "保存 Ctrl+S",  // zh
        "儲存 Ctrl+S",  // zh-hant
        "Lưu Ctrl+S",  // vi
        "Simpan Ctrl+S",  // id
        "Guardar Ctrl+S",  // es
        "Salvar Ctrl+S",  // pt
        "Speichern Strg+S",  // de
        "Enregistrer Ctrl+S",  // fr
        "सहेजें Ctrl+S",  // hi
        "حفظ Ctrl+S",  // ar
        "Сохранить Ctrl+S"}},  // ru
    {"editor.unsaved_discard", {
        "Unsaved changes in {name}: Ctrl+S saves, repeat to discard",  // en
        "{name}에 저장하지 않은 변경이 있습니다: Ctrl+S로 저장, 한 번 더 하면 버립니다",  // ko
        "{name} มีการเปลี่ยนแปลงที่ยังไม่ได้บันทึก: Ctrl+S เพื่อบันทึก ทำซ้ำเพื่อทิ้ง",  // th
        "{name} に未保存の変更があります: Ctrl+S で保存、もう一度で破棄",  // ja
        "{name} 有未保存的更改：Ctrl+S 保存，再操作一次则放弃",  // zh
        "{name} 有未儲存的變更：Ctrl+S 儲存，再操作一次則捨棄",  // zh-hant
        "{name} có thay đổi chưa lưu: Ctrl+S để lưu, lặp lại để bỏ",  // vi
        "Ada perubahan yang belum disimpan di {name}: Ctrl+S menyimpan, ulangi untuk membuang",  // id
        "Cambios sin guardar en {name}: Ctrl+S guarda, repite para descartar",  // es
        "Alterações não salvas em {name}: Ctrl+S salva, repita para descartar",  // pt
        "Ungespeicherte Änderungen in {name}: Strg+S speichert, wiederholen verwirft",  // de
        "Modifications non enregistrées dans {name} : Ctrl+S enregistre, recommencez pour abandonner",  // fr
        "{name} में बिना सहेजे बदलाव हैं: Ctrl+S से सहेजें, दोबारा करने पर छोड़ दिए जाएँगे",  // hi
        "تغييرات غير محفوظة في {name}: Ctrl+S للحفظ، كرّر للتجاهل",  // ar
        "Несохранённые изменения в {name}: Ctrl+S сохраняет, повторите, чтобы отменить"}},  // ru
    {"editor.kept_from_last_run", {
        "Unsaved changes in {name} were kept from the last run: Ctrl+S saves them",  // en
        "지난 종료 때 저장하지 못한 {name}의 변경을 보관했습니다: Ctrl+S로 저장",  // ko
        "เก็บการเปลี่ยนแปลงที่ยังไม่ได้บันทึกใน {name} จากการเปิดครั้งก่อนไว้แล้ว: Ctrl+S เพื่อบันทึก",  // th
        "前回の終了時に保存できなかった {name} の変更を保持しました: Ctrl+S で保存",  // ja
        "已保留上次退出时未能保存的 {name} 更改：Ctrl+S 保存",  // zh
        "已保留上次結束時未能儲存的 {name} 變更：Ctrl+S 儲存",  // zh-hant
        "Đã giữ các thay đổi chưa lưu trong {name} từ lần chạy trước: Ctrl+S để lưu",  // vi
        "Perubahan yang belum disimpan di {name} dari sesi lalu disimpan sementara: Ctrl+S menyimpannya",  // id
        "Se conservaron los cambios sin guardar de {name} de la última ejecución: Ctrl+S los guarda",  // es
        "As alterações não salvas em {name} da última execução foram mantidas: Ctrl+S as salva",  // pt
        "Ungespeicherte Änderungen in {name} aus dem letzten Lauf wurden aufbewahrt: Strg+S speichert sie",  // de
        "Les modifications non enregistrées de {name} de la dernière session ont été conservées : Ctrl+S les enregistre",  // fr
        "पिछली बार {name} में बिना सहेजे बदलाव रखे गए: Ctrl+S से सहेजें",  // hi
        "تم الاحتفاظ بالتغييرات غير المحفوظة في {name} من التشغيل السابق: Ctrl+S للحفظ",  // ar
        "Несохранённые изменения в {name} с прошлого запуска сохранены: Ctrl+S записывает их"}},  // ru
    {"kb.fixed.quit", {
        "Quit",  // en
        "종료",  // ko
        "ออกจากโปรแกรม",  // th
        "終了",  // ja
        "退出",  // zh
        "結束",  // zh-hant
        "Thoát",  // vi
        "Keluar",  // id
        "Salir",  // es
        "Sair",  // pt
        "Beenden",  // de
        "Quitter",  // fr
        "बंद करें",  // hi
        "إنهاء",  // ar
        "Выход"}},  // ru
    {"kb.fixed.new_window", {
        "New window",  // en
        "새 창",  // ko
        "หน้าต่างใหม่",  // th
        "新しいウィンドウ",  // ja
        "新窗口",  // zh
        "新視窗",  // zh-hant
        "Cửa sổ mới",  // vi
        "Jendela baru",  // id
        "Nueva ventana",  // es
        "Nova janela",  // pt
        "Neues Fenster",  // de
        "Nouvelle fenêtre",  // fr
        "नई विंडो",  // hi
        "نافذة جديدة",  // ar
        "Новое окно"}},  // ru
    {"kb.fixed.close", {
        "Close file or window",  // en
        "파일 또는 창 닫기",  // ko
        "ปิดไฟล์หรือหน้าต่าง",  // th
        "ファイルまたはウィンドウを閉じる",  // ja
        "关闭文件或窗口",  // zh
        "關閉檔案或視窗",  // zh-hant
        "Đóng tệp hoặc cửa sổ",  // vi
        "Tutup file atau jendela",  // id
        "Cerrar archivo o ventana",  // es
        "Fechar arquivo ou janela",  // pt
        "Datei oder Fenster schließen",  // de
        "Fermer le fichier ou la fenêtre",  // fr
        "फ़ाइल या विंडो बंद करें",  // hi
        "إغلاق الملف أو النافذة",  // ar
        "Закрыть файл или окно"}},  // ru
    {"kb.fixed.terminal", {
        "Terminal",  // en
        "터미널",  // ko
        "เทอร์มินัล",  // th
        "ターミナル",  // ja
        "终端",  // zh
        "終端機",  // zh-hant
        "Terminal",  // vi
        "Terminal",  // id
        "Terminal",  // es
        "Terminal",  // pt
        "Terminal",  // de
        "Terminal",  // fr
        "टर्मिनल",  // hi
        "الطرفية",  // ar
        "Терминал"}},  // ru
    {"kb.fixed.send", {
        "Send now",  // en
        "바로 보내기",  // ko
        "ส่งทันที",  // th
        "今すぐ送信",  // ja
        "立即发送",  // zh
        "立即傳送",  // zh-hant
        "Gửi ngay",  // vi
        "Kirim sekarang",  // id
        "Enviar ahora",  // es
        "Enviar agora",  // pt
        "Sofort senden",  // de
        "Envoyer maintenant",  // fr
        "अभी भेजें",  // hi
        "إرسال الآن",  // ar
        "Отправить сейчас"}},  // ru
    {"kb.fixed.move", {
        "Switch tab or pane",  // en
        "탭·창 이동",  // ko
        "สลับแท็บหรือแผง",  // th
        "タブ・ペインの移動",  // ja
        "切换标签或窗格",  // zh
        "切換分頁或窗格",  // zh-hant
        "Chuyển thẻ hoặc ô",  // vi
        "Pindah tab atau panel",  // id
        "Cambiar de pestaña o panel",  // es
        "Trocar de aba ou painel",  // pt
        "Tab oder Bereich wechseln",  // de
        "Changer d’onglet ou de volet",  // fr
        "टैब या पैन बदलें",  // hi
        "التنقل بين الألسنة أو الأجزاء",  // ar
        "Переключение вкладки или панели"}},  // ru
    {"kb.fixed.save", {
        "Save file",  // en
        "파일 저장",  // ko
        "บันทึกไฟล์",  // th
        "ファイルを保存",  // ja
        "保存文件",  // zh
        "儲存檔案",  // zh-hant
        "Lưu tệp",  // vi
        "Simpan file",  // id
        "Guardar archivo",  // es
        "Salvar arquivo",  // pt
        "Datei speichern",  // de
        "Enregistrer le fichier",  // fr
        "फ़ाइल सहेजें",  // hi
        "حفظ الملف",  // ar
        "Сохранить файл"}},  // ru
    {"kb.fixed.edit", {
        "Text editing",  // en
        "텍스트 편집",  // ko
        "แก้ไขข้อความ",  // th
        "テキスト編集",  // ja
        "文本编辑",  // zh
        "文字編輯",  // zh-hant
        "Sửa văn bản",  // vi
        "Pengeditan teks",  // id
        "Edición de texto",  // es
        "Edição de texto",  // pt
        "Textbearbeitung",  // de
        "Édition du texte",  // fr
        "टेक्स्ट संपादन",  // hi
        "تحرير النص",  // ar
        "Редактирование текста"}},  // ru
    {"kb.fixed.copy", {
        "Copy, or stop the terminal's program",  // en
        "복사 또는 터미널 프로그램 중단",  // ko
        "คัดลอก หรือหยุดโปรแกรมในเทอร์มินัล",  // th
        "コピー、またはターミナルのプログラムを停止",  // ja
        "复制，或停止终端中的程序",  // zh
        "複製，或停止終端機中的程式",  // zh-hant
        "Sao chép, hoặc dừng chương trình trong terminal",  // vi
        "Salin, atau hentikan program di terminal",  // id
        "Copiar, o detener el programa del terminal",  // es
        "Copiar, ou parar o programa do terminal",  // pt
        "Kopieren oder das Programm im Terminal anhalten",  // de
        "Copier, ou arrêter le programme du terminal",  // fr
        "कॉपी करें, या टर्मिनल का प्रोग्राम रोकें",  // hi
        "نسخ، أو إيقاف برنامج الطرفية",  // ar
        "Копировать или остановить программу в терминале"}},  // ru
    {"kb.taken_by_fixed", {
        "{v} is a fixed key ({v}): choose another",  // en
        "{v}은(는) 고정 키입니다({v}) — 다른 키를 고르세요",  // ko
        "{v} เป็นปุ่มถาวร ({v}) — เลือกปุ่มอื่น",  // th
        "{v} は固定キーです（{v}）— 別のキーを選んでください",  // ja
        "{v} 是固定按键（{v}）— 请选择其他按键",  // zh
        "{v} 是固定按鍵（{v}）— 請選擇其他按鍵",  // zh-hant
        "{v} là phím cố định ({v}) — hãy chọn phím khác",  // vi
        "{v} adalah tombol tetap ({v}) — pilih yang lain",  // id
        "{v} es una tecla fija ({v}): elige otra",  // es
        "{v} é uma tecla fixa ({v}): escolha outra",  // pt
        "{v} ist eine feste Taste ({v}) – bitte eine andere wählen",  // de
        "{v} est une touche fixe ({v}) : choisissez-en une autre",  // fr
        "{v} एक स्थिर कुंजी है ({v}) — कोई और चुनें",  // hi
        "{v} مفتاح ثابت ({v}) — اختر مفتاحًا آخر",  // ar
        "{v} — постоянная клавиша ({v}): выберите другую"}},  // ru
    {"kb.taken_by_action", {
        "{v} is already the shortcut of {v}: choose another",  // en
        "{v}은(는) 이미 {v}의 단축키입니다 — 다른 키를 고르세요",  // ko
        "{v} เป็นปุ่มลัดของ {v} อยู่แล้ว — เลือกปุ่มอื่น",  // th
        "{v} はすでに {v} のショートカットです — 別のキーを選んでください",  // ja
        "{v} 已是 {v} 的快捷键 — 请选择其他按键",  // zh
        "{v} 已是 {v} 的快速鍵 — 請選擇其他按鍵",  // zh-hant
        "{v} đã là phím tắt của {v} — hãy chọn phím khác",  // vi
        "{v} sudah menjadi pintasan {v} — pilih yang lain",  // id
        "{v} ya es el atajo de {v}: elige otro",  // es
        "{v} já é o atalho de {v}: escolha outro",  // pt
        "{v} ist schon das Kürzel für {v} – bitte ein anderes wählen",  // de
        "{v} est déjà le raccourci de {v} : choisissez-en un autre",  // fr
        "{v} पहले से {v} का शॉर्टकट है — कोई और चुनें",  // hi
        "{v} هو اختصار {v} بالفعل — اختر اختصارًا آخر",  // ar
        "{v} уже назначено для {v}: выберите другое"}},  // ru
};
// clang-format on

}  // namespace

std::span<const TextRow> core_text_rows() { return kUiTexts; }

}  // namespace vantorel_core::i18n_detail
