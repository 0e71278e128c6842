// The texts of the window's notices, toasts, error lines, planner, sidebar, dashboard and dialogs in all fifteen
// languages, in the layout of i18n_texts.cpp: one row per key, the texts in language index order (en, ko, th, ja,
// zh, zh-hant, vi, id, es, pt, de, fr, hi, ar, ru), every translation with the English placeholders in order.

#include "text/i18n_table.hpp"

namespace vantorel_core::i18n_detail {

namespace {

// clang-format off
constexpr TextRow kShownTexts[] = {
    {"status.processes", {
        "Processes {n}",  // en
        "프로세스 {n}",  // ko
        "กระบวนการ {n}",  // th
        "プロセス {n}",  // ja
        "进程 {n}",  // zh
        "處理程序 {n}",  // zh-hant
        "Tiến trình {n}",  // vi
        "Proses {n}",  // id
        "Procesos {n}",  // es
        "Processos {n}",  // pt
        "Prozesse {n}",  // de
        "Processus {n}",  // fr
        "प्रक्रियाएँ {n}",  // hi
        "العمليات {n}",  // ar
        "Процессы {n}"}},  // ru
    {"cli.install.failed", {
        "{v} was not installed: the install command ended with exit code {n}",  // en
        "{v}이(가) 설치되지 않았습니다 — 설치 명령이 종료 코드 {n}(으)로 끝났습니다",  // ko
        "ไม่ได้ติดตั้ง {v}: คำสั่งติดตั้งจบด้วยรหัส {n}",  // th
        "{v} はインストールされませんでした。インストールコマンドは終了コード {n} で終わりました",  // ja
        "{v} 未安装：安装命令以退出代码 {n} 结束",  // zh
        "{v} 未安裝：安裝命令以結束代碼 {n} 結束",  // zh-hant
        "{v} chưa được cài: lệnh cài kết thúc với mã {n}",  // vi
        "{v} tidak terpasang: perintah pemasangan berakhir dengan kode {n}",  // id
        "{v} no se instaló: la orden de instalación terminó con el código {n}",  // es
        "{v} não foi instalado: o comando de instalação terminou com o código {n}",  // pt
        "{v} wurde nicht installiert: der Installationsbefehl endete mit Code {n}",  // de
        "{v} n’a pas été installé : la commande d’installation s’est terminée avec le code {n}",  // fr
        "{v} इंस्टॉल नहीं हुआ: इंस्टॉल कमांड कोड {n} के साथ समाप्त हुई",  // hi
        "لم يُثبَّت {v}: انتهى أمر التثبيت بالرمز {n}",  // ar
        "{v} не установлен: команда установки завершилась с кодом {n}"}},  // ru
    {"composer.agent_installing", {
        "{v} (installing…)",  // en
        "{v} (설치 중…)",  // ko
        "{v} (กำลังติดตั้ง…)",  // th
        "{v} (インストール中…)",  // ja
        "{v}（安装中…）",  // zh
        "{v}（安裝中…）",  // zh-hant
        "{v} (đang cài đặt…)",  // vi
        "{v} (memasang…)",  // id
        "{v} (instalando…)",  // es
        "{v} (instalando…)",  // pt
        "{v} (wird installiert…)",  // de
        "{v} (installation…)",  // fr
        "{v} (इंस्टॉल हो रहा है…)",  // hi
        "{v} (جارٍ التثبيت…)",  // ar
        "{v} (установка…)"}},  // ru
    {"composer.agent_install", {
        "{v} (install)",  // en
        "{v} (설치)",  // ko
        "{v} (ติดตั้ง)",  // th
        "{v} (インストール)",  // ja
        "{v}（安装）",  // zh
        "{v}（安裝）",  // zh-hant
        "{v} (cài đặt)",  // vi
        "{v} (pasang)",  // id
        "{v} (instalar)",  // es
        "{v} (instalar)",  // pt
        "{v} (installieren)",  // de
        "{v} (installer)",  // fr
        "{v} (इंस्टॉल करें)",  // hi
        "{v} (تثبيت)",  // ar
        "{v} (установить)"}},  // ru
    {"composer.cli_commands", {
        "{v} commands",  // en
        "{v} 명령",  // ko
        "คำสั่ง {v}",  // th
        "{v} コマンド",  // ja
        "{v} 命令",  // zh
        "{v} 命令",  // zh-hant
        "Lệnh {v}",  // vi
        "Perintah {v}",  // id
        "Comandos de {v}",  // es
        "Comandos do {v}",  // pt
        "{v}-Befehle",  // de
        "Commandes {v}",  // fr
        "{v} कमांड",  // hi
        "أوامر {v}",  // ar
        "Команды {v}"}},  // ru
    {"todo.clear_done", {
        "Delete {n} done",  // en
        "완료 {n}개 삭제",  // ko
        "ลบที่เสร็จแล้ว {n} รายการ",  // th
        "完了 {n} 件を削除",  // ja
        "删除 {n} 个已完成",  // zh
        "刪除 {n} 個已完成",  // zh-hant
        "Xóa {n} mục đã xong",  // vi
        "Hapus {n} yang selesai",  // id
        "Eliminar {n} completadas",  // es
        "Excluir {n} concluídas",  // pt
        "{n} erledigte löschen",  // de
        "Supprimer {n} terminées",  // fr
        "{n} पूर्ण हटाएँ",  // hi
        "حذف {n} مكتملة",  // ar
        "Удалить выполненные: {n}"}},  // ru
    {"todo.show_done", {
        "Show done",  // en
        "완료 보기",  // ko
        "แสดงที่เสร็จแล้ว",  // th
        "完了を表示",  // ja
        "显示已完成",  // zh
        "顯示已完成",  // zh-hant
        "Hiện mục đã xong",  // vi
        "Tampilkan selesai",  // id
        "Mostrar completadas",  // es
        "Mostrar concluídas",  // pt
        "Erledigte zeigen",  // de
        "Afficher terminées",  // fr
        "पूर्ण दिखाएँ",  // hi
        "إظهار المكتملة",  // ar
        "Показать выполненные"}},  // ru
    {"todo.hide_done", {
        "Hide done",  // en
        "완료 숨김",  // ko
        "ซ่อนที่เสร็จแล้ว",  // th
        "完了を隠す",  // ja
        "隐藏已完成",  // zh
        "隱藏已完成",  // zh-hant
        "Ẩn mục đã xong",  // vi
        "Sembunyikan selesai",  // id
        "Ocultar completadas",  // es
        "Ocultar concluídas",  // pt
        "Erledigte ausblenden",  // de
        "Masquer terminées",  // fr
        "पूर्ण छिपाएँ",  // hi
        "إخفاء المكتملة",  // ar
        "Скрыть выполненные"}},  // ru
    {"todo.progress", {
        "Progress {n}/{t}",  // en
        "진행률 {n}/{t}",  // ko
        "ความคืบหน้า {n}/{t}",  // th
        "進捗 {n}/{t}",  // ja
        "进度 {n}/{t}",  // zh
        "進度 {n}/{t}",  // zh-hant
        "Tiến độ {n}/{t}",  // vi
        "Progres {n}/{t}",  // id
        "Progreso {n}/{t}",  // es
        "Progresso {n}/{t}",  // pt
        "Fortschritt {n}/{t}",  // de
        "Progression {n}/{t}",  // fr
        "प्रगति {n}/{t}",  // hi
        "التقدم {n}/{t}",  // ar
        "Прогресс {n}/{t}"}},  // ru
    {"ws.tab_move", {
        "{v} ← → switch tabs",  // en
        "{v} ← → 탭 이동",  // ko
        "{v} ← → สลับแท็บ",  // th
        "{v} ← → タブ移動",  // ja
        "{v} ← → 切换标签页",  // zh
        "{v} ← → 切換分頁",  // zh-hant
        "{v} ← → chuyển tab",  // vi
        "{v} ← → pindah tab",  // id
        "{v} ← → cambiar pestaña",  // es
        "{v} ← → trocar aba",  // pt
        "{v} ← → Tab wechseln",  // de
        "{v} ← → changer d’onglet",  // fr
        "{v} ← → टैब बदलें",  // hi
        "{v} ← → تبديل علامة التبويب",  // ar
        "{v} ← → смена вкладки"}},  // ru
    {"calendar.weekday.0", {
        "Sun",  // en
        "일",  // ko
        "อา",  // th
        "日",  // ja
        "日",  // zh
        "日",  // zh-hant
        "CN",  // vi
        "Min",  // id
        "Dom",  // es
        "Dom",  // pt
        "So",  // de
        "Dim",  // fr
        "रवि",  // hi
        "أحد",  // ar
        "Вс"}},  // ru
    {"calendar.weekday.1", {
        "Mon",  // en
        "월",  // ko
        "จ",  // th
        "月",  // ja
        "一",  // zh
        "一",  // zh-hant
        "T2",  // vi
        "Sen",  // id
        "Lun",  // es
        "Seg",  // pt
        "Mo",  // de
        "Lun",  // fr
        "सोम",  // hi
        "اثن",  // ar
        "Пн"}},  // ru
    {"calendar.weekday.2", {
        "Tue",  // en
        "화",  // ko
        "อ",  // th
        "火",  // ja
        "二",  // zh
        "二",  // zh-hant
        "T3",  // vi
        "Sel",  // id
        "Mar",  // es
        "Ter",  // pt
        "Di",  // de
        "Mar",  // fr
        "मंगल",  // hi
        "ثلا",  // ar
        "Вт"}},  // ru
    {"calendar.weekday.3", {
        "Wed",  // en
        "수",  // ko
        "พ",  // th
        "水",  // ja
        "三",  // zh
        "三",  // zh-hant
        "T4",  // vi
        "Rab",  // id
        "Mié",  // es
        "Qua",  // pt
        "Mi",  // de
        "Mer",  // fr
        "बुध",  // hi
        "أرب",  // ar
        "Ср"}},  // ru
    {"calendar.weekday.4", {
        "Thu",  // en
        "목",  // ko
        "พฤ",  // th
        "木",  // ja
        "四",  // zh
        "四",  // zh-hant
        "T5",  // vi
        "Kam",  // id
        "Jue",  // es
        "Qui",  // pt
        "Do",  // de
        "Jeu",  // fr
        "गुरु",  // hi
        "خمي",  // ar
        "Чт"}},  // ru
    {"calendar.weekday.5", {
        "Fri",  // en
        "금",  // ko
        "ศ",  // th
        "金",  // ja
        "五",  // zh
        "五",  // zh-hant
        "T6",  // vi
        "Jum",  // id
        "Vie",  // es
        "Sex",  // pt
        "Fr",  // de
        "Ven",  // fr
        "शुक्र",  // hi
        "جمع",  // ar
        "Пт"}},  // ru
    {"calendar.weekday.6", {
        "Sat",  // en
        "토",  // ko
        "ส",  // th
        "土",  // ja
        "六",  // zh
        "六",  // zh-hant
        "T7",  // vi
        "Sab",  // id
        "Sáb",  // es
        "Sáb",  // pt
        "Sa",  // de
        "Sam",  // fr
        "शनि",  // hi
        "سبت",  // ar
        "Сб"}},  // ru
    {"cli.model_changed", {
        "✅ Model changed: {v} (applies from the next reply)",  // en
        "✅ 모델 변경: {v} (다음 응답부터 적용)",  // ko
        "✅ เปลี่ยนโมเดลแล้ว: {v} (มีผลตั้งแต่คำตอบถัดไป)",  // th
        "✅ モデル変更: {v}（次の応答から適用）",  // ja
        "✅ 模型已更改：{v}（从下一次回复起生效）",  // zh
        "✅ 模型已變更：{v}（從下一次回覆起生效）",  // zh-hant
        "✅ Đã đổi mô hình: {v} (áp dụng từ câu trả lời tiếp theo)",  // vi
        "✅ Model diganti: {v} (berlaku mulai balasan berikutnya)",  // id
        "✅ Modelo cambiado: {v} (se aplica desde la próxima respuesta)",  // es
        "✅ Modelo alterado: {v} (vale a partir da próxima resposta)",  // pt
        "✅ Modell geändert: {v} (gilt ab der nächsten Antwort)",  // de
        "✅ Modèle changé : {v} (appliqué dès la prochaine réponse)",  // fr
        "✅ मॉडल बदला गया: {v} (अगले उत्तर से लागू)",  // hi
        "✅ تم تغيير النموذج: {v} (يُطبَّق من الرد التالي)",  // ar
        "✅ Модель изменена: {v} (действует со следующего ответа)"}},  // ru
    {"cli.answers", {
        "✅ Answers",  // en
        "✅ 답변",  // ko
        "✅ คำตอบ",  // th
        "✅ 回答",  // ja
        "✅ 回答",  // zh
        "✅ 回答",  // zh-hant
        "✅ Câu trả lời",  // vi
        "✅ Jawaban",  // id
        "✅ Respuestas",  // es
        "✅ Respostas",  // pt
        "✅ Antworten",  // de
        "✅ Réponses",  // fr
        "✅ उत्तर",  // hi
        "✅ الإجابات",  // ar
        "✅ Ответы"}},  // ru
    {"cli.unanswered", {
        "(unanswered)",  // en
        "(미답)",  // ko
        "(ยังไม่ตอบ)",  // th
        "（未回答）",  // ja
        "（未回答）",  // zh
        "（未回答）",  // zh-hant
        "(chưa trả lời)",  // vi
        "(belum dijawab)",  // id
        "(sin respuesta)",  // es
        "(sem resposta)",  // pt
        "(unbeantwortet)",  // de
        "(sans réponse)",  // fr
        "(अनुत्तरित)",  // hi
        "(بلا إجابة)",  // ar
        "(без ответа)"}},  // ru
    {"toast.delete_failed", {
        "Delete failed: {p}",  // en
        "삭제 실패: {p}",  // ko
        "ลบไม่สำเร็จ: {p}",  // th
        "削除に失敗: {p}",  // ja
        "删除失败：{p}",  // zh
        "刪除失敗：{p}",  // zh-hant
        "Xóa thất bại: {p}",  // vi
        "Gagal menghapus: {p}",  // id
        "Error al eliminar: {p}",  // es
        "Falha ao excluir: {p}",  // pt
        "Löschen fehlgeschlagen: {p}",  // de
        "Échec de la suppression : {p}",  // fr
        "हटाना विफल: {p}",  // hi
        "فشل الحذف: {p}",  // ar
        "Не удалось удалить: {p}"}},  // ru
    {"toast.account_delete_failed", {
        "Couldn't delete account.json: {v}",  // en
        "account.json 삭제 실패: {v}",  // ko
        "ลบ account.json ไม่สำเร็จ: {v}",  // th
        "account.json の削除に失敗: {v}",  // ja
        "删除 account.json 失败：{v}",  // zh
        "刪除 account.json 失敗：{v}",  // zh-hant
        "Không xóa được account.json: {v}",  // vi
        "Gagal menghapus account.json: {v}",  // id
        "No se pudo eliminar account.json: {v}",  // es
        "Não foi possível excluir account.json: {v}",  // pt
        "account.json konnte nicht gelöscht werden: {v}",  // de
        "Impossible de supprimer account.json : {v}",  // fr
        "account.json हटाया नहीं जा सका: {v}",  // hi
        "تعذّر حذف account.json: {v}",  // ar
        "Не удалось удалить account.json: {v}"}},  // ru
    {"toast.account_no_answer", {
        "The account service did not answer ({v})",  // en
        "계정 서비스가 응답하지 않았습니다 ({v})",  // ko
        "บริการบัญชีไม่ตอบสนอง ({v})",  // th
        "アカウントサービスが応答しませんでした ({v})",  // ja
        "账户服务没有响应（{v}）",  // zh
        "帳戶服務沒有回應（{v}）",  // zh-hant
        "Dịch vụ tài khoản không phản hồi ({v})",  // vi
        "Layanan akun tidak menjawab ({v})",  // id
        "El servicio de cuentas no respondió ({v})",  // es
        "O serviço de contas não respondeu ({v})",  // pt
        "Der Kontodienst hat nicht geantwortet ({v})",  // de
        "Le service de compte n'a pas répondu ({v})",  // fr
        "खाता सेवा ने जवाब नहीं दिया ({v})",  // hi
        "لم تستجب خدمة الحساب ({v})",  // ar
        "Служба учётных записей не ответила ({v})"}},  // ru
    {"scaffold.links_outside", {
        "not created: {p} links outside the project",  // en
        "생성 안 함: {p} 이(가) 프로젝트 밖으로 이어지는 링크임",  // ko
        "ไม่ได้สร้าง: {p} เป็นลิงก์ไปนอกโปรเจกต์",  // th
        "作成しませんでした: {p} はプロジェクト外へのリンクです",  // ja
        "未创建：{p} 是指向项目外的链接",  // zh
        "未建立：{p} 是指向專案外的連結",  // zh-hant
        "không tạo: {p} liên kết ra ngoài dự án",  // vi
        "tidak dibuat: {p} menaut ke luar proyek",  // id
        "no creado: {p} enlaza fuera del proyecto",  // es
        "não criado: {p} aponta para fora do projeto",  // pt
        "nicht erstellt: {p} verweist aus dem Projekt hinaus",  // de
        "non créé : {p} pointe hors du projet",  // fr
        "नहीं बनाया: {p} प्रोजेक्ट के बाहर लिंक करता है",  // hi
        "لم يُنشأ: {p} رابط إلى خارج المشروع",  // ar
        "не создано: {p} — ссылка за пределы проекта"}},  // ru
    {"scaffold.is_link", {
        "not created: {p} is a link",  // en
        "생성 안 함: {p} 이(가) 링크임",  // ko
        "ไม่ได้สร้าง: {p} เป็นลิงก์",  // th
        "作成しませんでした: {p} はリンクです",  // ja
        "未创建：{p} 是链接",  // zh
        "未建立：{p} 是連結",  // zh-hant
        "không tạo: {p} là liên kết",  // vi
        "tidak dibuat: {p} adalah tautan",  // id
        "no creado: {p} es un enlace",  // es
        "não criado: {p} é um link",  // pt
        "nicht erstellt: {p} ist ein Link",  // de
        "non créé : {p} est un lien",  // fr
        "नहीं बनाया: {p} एक लिंक है",  // hi
        "لم يُنشأ: {p} رابط",  // ar
        "не создано: {p} — ссылка"}},  // ru
    {"scaffold.not_created", {
        "not created: {p}: {reason}",  // en
        "생성 안 함: {p}: {reason}",  // ko
        "ไม่ได้สร้าง: {p}: {reason}",  // th
        "作成しませんでした: {p}: {reason}",  // ja
        "未创建：{p}：{reason}",  // zh
        "未建立：{p}：{reason}",  // zh-hant
        "không tạo: {p}: {reason}",  // vi
        "tidak dibuat: {p}: {reason}",  // id
        "no creado: {p}: {reason}",  // es
        "não criado: {p}: {reason}",  // pt
        "nicht erstellt: {p}: {reason}",  // de
        "non créé : {p} : {reason}",  // fr
        "नहीं बनाया: {p}: {reason}",  // hi
        "لم يُنشأ: {p}: {reason}",  // ar
        "не создано: {p}: {reason}"}},  // ru
    {"toast.clipboard_read_failed", {
        "Couldn't read the clipboard: {v}",  // en
        "클립보드를 읽지 못했습니다: {v}",  // ko
        "อ่านคลิปบอร์ดไม่สำเร็จ: {v}",  // th
        "クリップボードを読み取れませんでした: {v}",  // ja
        "无法读取剪贴板：{v}",  // zh
        "無法讀取剪貼簿：{v}",  // zh-hant
        "Không đọc được bảng nhớ tạm: {v}",  // vi
        "Gagal membaca papan klip: {v}",  // id
        "No se pudo leer el portapapeles: {v}",  // es
        "Não foi possível ler a área de transferência: {v}",  // pt
        "Zwischenablage konnte nicht gelesen werden: {v}",  // de
        "Impossible de lire le presse-papiers : {v}",  // fr
        "क्लिपबोर्ड पढ़ा नहीं जा सका: {v}",  // hi
        "تعذّرت قراءة الحافظة: {v}",  // ar
        "Не удалось прочитать буфер обмена: {v}"}},  // ru
    {"toast.clipboard_write_failed", {
        "Couldn't copy to the clipboard: {v}",  // en
        "클립보드에 복사하지 못했습니다: {v}",  // ko
        "คัดลอกไปยังคลิปบอร์ดไม่สำเร็จ: {v}",  // th
        "クリップボードにコピーできませんでした: {v}",  // ja
        "无法复制到剪贴板：{v}",  // zh
        "無法複製到剪貼簿：{v}",  // zh-hant
        "Không sao chép được vào bảng nhớ tạm: {v}",  // vi
        "Gagal menyalin ke papan klip: {v}",  // id
        "No se pudo copiar al portapapeles: {v}",  // es
        "Não foi possível copiar para a área de transferência: {v}",  // pt
        "Kopieren in die Zwischenablage fehlgeschlagen: {v}",  // de
        "Impossible de copier dans le presse-papiers : {v}",  // fr
        "क्लिपबोर्ड पर कॉपी नहीं हो सका: {v}",  // hi
        "تعذّر النسخ إلى الحافظة: {v}",  // ar
        "Не удалось скопировать в буфер обмена: {v}"}},  // ru
    {"agent.plan", {
        "📋 Plan",  // en
        "📋 계획",  // ko
        "📋 แผน",  // th
        "📋 計画",  // ja
        "📋 计划",  // zh
        "📋 計畫",  // zh-hant
        "📋 Kế hoạch",  // vi
        "📋 Rencana",  // id
        "📋 Plan",  // es
        "📋 Plano",  // pt
        "📋 Plan",  // de
        "📋 Plan",  // fr
        "📋 योजना",  // hi
        "📋 الخطة",  // ar
        "📋 План"}},  // ru
    {"common.unknown", {
        "unknown",  // en
        "알 수 없음",  // ko
        "ไม่ทราบ",  // th
        "不明",  // ja
        "未知",  // zh
        "未知",  // zh-hant
        "không rõ",  // vi
        "tidak diketahui",  // id
        "desconocido",  // es
        "desconhecido",  // pt
        "unbekannt",  // de
        "inconnu",  // fr
        "अज्ञात",  // hi
        "غير معروف",  // ar
        "неизвестно"}},  // ru
    {"codex.hint.full_access", {
        "Codex has full access but couldn't find the Android/Gradle runtime. If it persists after restarting the app, check your JAVA_HOME/ANDROID_HOME/Android SDK installation.",  // en
        "Codex는 전체접근인데 Android/Gradle 런타임을 못 찾았습니다. 앱 재시작 후에도 같으면 JAVA_HOME/ANDROID_HOME/Android SDK 설치를 확인하세요.",  // ko
        "Codex มีสิทธิ์เข้าถึงเต็มแต่หารันไทม์ Android/Gradle ไม่พบ หากยังเป็นอยู่หลังรีสตาร์ตแอป ให้ตรวจสอบการติดตั้ง JAVA_HOME/ANDROID_HOME/Android SDK",  // th
        "Codex はフルアクセスですが Android/Gradle ランタイムが見つかりません。アプリを再起動しても同じなら JAVA_HOME/ANDROID_HOME/Android SDK のインストールを確認してください。",  // ja
        "Codex 拥有完全访问权限，但找不到 Android/Gradle 运行时。若重启应用后仍然如此，请检查 JAVA_HOME/ANDROID_HOME/Android SDK 的安装。",  // zh
        "Codex 擁有完整存取權限，但找不到 Android/Gradle 執行環境。若重新啟動應用程式後仍然如此，請檢查 JAVA_HOME/ANDROID_HOME/Android SDK 的安裝。",  // zh-hant
        "Codex có toàn quyền truy cập nhưng không tìm thấy môi trường chạy Android/Gradle. Nếu vẫn vậy sau khi khởi động lại ứng dụng, hãy kiểm tra cài đặt JAVA_HOME/ANDROID_HOME/Android SDK.",  // vi
        "Codex punya akses penuh tetapi tidak menemukan runtime Android/Gradle. Jika tetap sama setelah aplikasi dimulai ulang, periksa instalasi JAVA_HOME/ANDROID_HOME/Android SDK.",  // id
        "Codex tiene acceso total pero no encontró el entorno de Android/Gradle. Si sigue igual tras reiniciar la app, revisa la instalación de JAVA_HOME/ANDROID_HOME/Android SDK.",  // es
        "O Codex tem acesso total, mas não encontrou o runtime do Android/Gradle. Se continuar após reiniciar o app, verifique a instalação de JAVA_HOME/ANDROID_HOME/Android SDK.",  // pt
        "Codex hat Vollzugriff, findet aber die Android/Gradle-Laufzeit nicht. Bleibt es nach einem Neustart der App so, prüfe die Installation von JAVA_HOME/ANDROID_HOME/Android SDK.",  // de
        "Codex a un accès complet mais ne trouve pas l’environnement Android/Gradle. Si cela persiste après le redémarrage de l’app, vérifiez l’installation de JAVA_HOME/ANDROID_HOME/Android SDK.",  // fr
        "Codex के पास पूरी पहुँच है, फिर भी Android/Gradle रनटाइम नहीं मिला। ऐप दोबारा शुरू करने पर भी ऐसा हो तो JAVA_HOME/ANDROID_HOME/Android SDK की स्थापना जाँचें।",  // hi
        "يملك Codex وصولًا كاملًا لكنه لم يجد بيئة تشغيل Android/Gradle. إن استمر ذلك بعد إعادة تشغيل التطبيق فتحقق من تثبيت JAVA_HOME/ANDROID_HOME/Android SDK.",  // ar
        "У Codex полный доступ, но среда Android/Gradle не найдена. Если после перезапуска приложения ничего не изменится, проверьте установку JAVA_HOME/ANDROID_HOME/Android SDK."}},  // ru
    {"codex.hint.sandbox", {
        "The Codex sandbox ({v}) may have blocked the Gradle/Android runtime paths. Switch to full access or try again.",  // en
        "Codex 샌드박스({v})가 Gradle/Android 런타임 경로를 막았을 수 있습니다. 전체접근으로 바꾸거나 다시 시도하세요.",  // ko
        "แซนด์บ็อกซ์ของ Codex ({v}) อาจบล็อกเส้นทางรันไทม์ Gradle/Android เปลี่ยนเป็นการเข้าถึงเต็มหรือลองอีกครั้ง",  // th
        "Codex のサンドボックス（{v}）が Gradle/Android ランタイムのパスを塞いだ可能性があります。フルアクセスに切り替えるか、もう一度お試しください。",  // ja
        "Codex 沙盒（{v}）可能阻止了 Gradle/Android 运行时路径。请切换为完全访问或重试。",  // zh
        "Codex 沙盒（{v}）可能封鎖了 Gradle/Android 執行環境路徑。請切換為完整存取或再試一次。",  // zh-hant
        "Sandbox của Codex ({v}) có thể đã chặn đường dẫn môi trường chạy Gradle/Android. Hãy chuyển sang toàn quyền truy cập hoặc thử lại.",  // vi
        "Sandbox Codex ({v}) mungkin memblokir jalur runtime Gradle/Android. Beralihlah ke akses penuh atau coba lagi.",  // id
        "El sandbox de Codex ({v}) pudo bloquear las rutas del entorno de Gradle/Android. Cambia a acceso total o vuelve a intentarlo.",  // es
        "O sandbox do Codex ({v}) pode ter bloqueado os caminhos do runtime do Gradle/Android. Mude para acesso total ou tente novamente.",  // pt
        "Die Codex-Sandbox ({v}) hat möglicherweise die Pfade der Gradle/Android-Laufzeit blockiert. Wechsle zu Vollzugriff oder versuche es erneut.",  // de
        "Le bac à sable de Codex ({v}) a peut-être bloqué les chemins de l’environnement Gradle/Android. Passez en accès complet ou réessayez.",  // fr
        "Codex सैंडबॉक्स ({v}) ने शायद Gradle/Android रनटाइम पथ रोक दिए। पूरी पहुँच पर जाएँ या फिर से प्रयास करें।",  // hi
        "ربما حظر صندوق حماية Codex ({v}) مسارات بيئة تشغيل Gradle/Android. بدّل إلى الوصول الكامل أو أعد المحاولة.",  // ar
        "Песочница Codex ({v}) могла заблокировать пути среды Gradle/Android. Переключитесь на полный доступ или повторите попытку."}},  // ru
    {"codex.hint.runtime", {
        "The Codex runtime environment ({v}) seems to lack Android/Gradle settings. JAVA_HOME/ANDROID_HOME must be set in the environment the app starts with.",  // en
        "Codex 런타임 환경({v})에서 Android/Gradle 설정이 부족해 보입니다. JAVA_HOME/ANDROID_HOME이 앱 시작 환경에 잡혀야 합니다.",  // ko
        "สภาพแวดล้อมรันไทม์ของ Codex ({v}) ดูเหมือนขาดการตั้งค่า Android/Gradle ต้องตั้ง JAVA_HOME/ANDROID_HOME ในสภาพแวดล้อมที่แอปเริ่มทำงาน",  // th
        "Codex のランタイム環境（{v}）で Android/Gradle の設定が足りないようです。JAVA_HOME/ANDROID_HOME をアプリ起動時の環境に設定する必要があります。",  // ja
        "Codex 运行时环境（{v}）似乎缺少 Android/Gradle 设置。JAVA_HOME/ANDROID_HOME 必须在应用启动的环境中设置。",  // zh
        "Codex 執行環境（{v}）似乎缺少 Android/Gradle 設定。JAVA_HOME/ANDROID_HOME 必須在應用程式啟動的環境中設定。",  // zh-hant
        "Môi trường chạy Codex ({v}) có vẻ thiếu thiết lập Android/Gradle. JAVA_HOME/ANDROID_HOME phải được đặt trong môi trường khởi động ứng dụng.",  // vi
        "Lingkungan runtime Codex ({v}) tampaknya kurang pengaturan Android/Gradle. JAVA_HOME/ANDROID_HOME harus diatur di lingkungan saat aplikasi dimulai.",  // id
        "Al entorno de Codex ({v}) parece faltarle configuración de Android/Gradle. JAVA_HOME/ANDROID_HOME deben estar definidos en el entorno con el que arranca la app.",  // es
        "O ambiente de runtime do Codex ({v}) parece não ter configuração de Android/Gradle. JAVA_HOME/ANDROID_HOME precisam estar definidos no ambiente em que o app inicia.",  // pt
        "In der Codex-Laufzeitumgebung ({v}) scheinen Android/Gradle-Einstellungen zu fehlen. JAVA_HOME/ANDROID_HOME müssen in der Umgebung gesetzt sein, mit der die App startet.",  // de
        "L’environnement d’exécution de Codex ({v}) semble manquer de réglages Android/Gradle. JAVA_HOME/ANDROID_HOME doivent être définis dans l’environnement de démarrage de l’app.",  // fr
        "Codex रनटाइम परिवेश ({v}) में Android/Gradle सेटिंग्स कम लगती हैं। JAVA_HOME/ANDROID_HOME ऐप शुरू होने वाले परिवेश में सेट होने चाहिए।",  // hi
        "يبدو أن بيئة تشغيل Codex ({v}) تفتقر إلى إعدادات Android/Gradle. يجب ضبط JAVA_HOME/ANDROID_HOME في البيئة التي يبدأ بها التطبيق.",  // ar
        "В среде выполнения Codex ({v}) похоже не хватает настроек Android/Gradle. JAVA_HOME/ANDROID_HOME должны быть заданы в окружении, с которым запускается приложение."}},  // ru
    {"history.trimmed", {
        "✂ This conversation is too long to send whole: the model no longer sees its {n} earliest messages.",  // en
        "✂ 대화가 길어 모두 보낼 수 없습니다: 모델은 가장 앞선 메시지 {n}개를 더 이상 보지 못합니다.",  // ko
        "✂ บทสนทนานี้ยาวเกินกว่าจะส่งทั้งหมดได้: โมเดลไม่เห็นข้อความแรกสุด {n} ข้อความอีกต่อไป",  // th
        "✂ 会話が長すぎて全体を送れません: モデルには最初の {n} 件のメッセージがもう見えません。",  // ja
        "✂ 对话太长，无法完整发送：模型已看不到最早的 {n} 条消息。",  // zh
        "✂ 對話太長，無法完整傳送：模型已看不到最早的 {n} 則訊息。",  // zh-hant
        "✂ Cuộc hội thoại quá dài để gửi toàn bộ: mô hình không còn thấy {n} tin nhắn đầu tiên.",  // vi
        "✂ Percakapan ini terlalu panjang untuk dikirim utuh: model tidak lagi melihat {n} pesan paling awal.",  // id
        "✂ La conversación es demasiado larga para enviarla entera: el modelo ya no ve sus {n} primeros mensajes.",  // es
        "✂ A conversa é longa demais para ser enviada inteira: o modelo já não vê as {n} primeiras mensagens.",  // pt
        "✂ Die Unterhaltung ist zu lang, um sie ganz zu senden: Das Modell sieht ihre {n} ersten Nachrichten nicht mehr.",  // de
        "✂ La conversation est trop longue pour être envoyée en entier : le modèle ne voit plus ses {n} premiers messages.",  // fr
        "✂ यह बातचीत पूरी भेजने के लिए बहुत लंबी है: मॉडल अब इसके सबसे पहले {n} संदेश नहीं देखता।",  // hi
        "✂ المحادثة أطول من أن تُرسل كاملة: لم يعد النموذج يرى أقدم {n} من رسائلها.",  // ar
        "✂ Беседа слишком длинная, чтобы отправить её целиком: модель больше не видит её первые сообщения ({n})."}},  // ru
    {"compact.too_short", {
        "📦 There isn't enough earlier conversation to compact.",  // en
        "📦 압축할 이전 대화가 충분하지 않습니다.",  // ko
        "📦 บทสนทนาก่อนหน้ายังไม่มากพอที่จะบีบอัด",  // th
        "📦 圧縮できる以前の会話が十分にありません。",  // ja
        "📦 没有足够的早期对话可供压缩。",  // zh
        "📦 沒有足夠的早期對話可供壓縮。",  // zh-hant
        "📦 Chưa có đủ hội thoại trước đó để nén.",  // vi
        "📦 Percakapan sebelumnya belum cukup untuk dipadatkan.",  // id
        "📦 No hay suficiente conversación anterior para compactar.",  // es
        "📦 Não há conversa anterior suficiente para compactar.",  // pt
        "📦 Es gibt nicht genug frühere Unterhaltung zum Komprimieren.",  // de
        "📦 Il n’y a pas assez de conversation antérieure à compacter.",  // fr
        "📦 संक्षिप्त करने के लिए पर्याप्त पिछली बातचीत नहीं है।",  // hi
        "📦 لا توجد محادثة سابقة كافية لضغطها.",  // ar
        "📦 Недостаточно предыдущей беседы для сжатия."}},  // ru
    {"compact.started", {
        "📦 Compacting the conversation · summarising {n} earlier messages to save tokens.",  // en
        "📦 대화 압축 · 이전 {n}개 메시지를 요약해 토큰을 절약합니다.",  // ko
        "📦 บีบอัดบทสนทนา · สรุป {n} ข้อความก่อนหน้าเพื่อประหยัดโทเค็น",  // th
        "📦 会話を圧縮 · 以前の {n} 件のメッセージを要約してトークンを節約します。",  // ja
        "📦 压缩对话 · 总结之前的 {n} 条消息以节省令牌。",  // zh
        "📦 壓縮對話 · 摘要先前的 {n} 則訊息以節省權杖。",  // zh-hant
        "📦 Nén hội thoại · tóm tắt {n} tin nhắn trước để tiết kiệm token.",  // vi
        "📦 Memadatkan percakapan · merangkum {n} pesan sebelumnya untuk menghemat token.",  // id
        "📦 Compactando la conversación · se resumen {n} mensajes anteriores para ahorrar tokens.",  // es
        "📦 Compactando a conversa · resumindo {n} mensagens anteriores para economizar tokens.",  // pt
        "📦 Unterhaltung wird komprimiert · {n} frühere Nachrichten werden zusammengefasst, um Tokens zu sparen.",  // de
        "📦 Compactage de la conversation · {n} messages antérieurs résumés pour économiser des jetons.",  // fr
        "📦 बातचीत संक्षिप्त हो रही है · टोकन बचाने के लिए पिछले {n} संदेशों का सार।",  // hi
        "📦 ضغط المحادثة · تلخيص {n} من الرسائل السابقة لتوفير الرموز.",  // ar
        "📦 Сжатие беседы · {n} предыдущих сообщений сводятся, чтобы сэкономить токены."}},  // ru
    {"mcp.none", {
        "🔌 MCP: no servers configured.\nAdd them to the project's .vantorel/mcp.json in the form {v}.",  // en
        "🔌 MCP: 설정된 서버가 없습니다.\n프로젝트의 .vantorel/mcp.json 에 {v} 형식으로 추가하세요.",  // ko
        "🔌 MCP: ยังไม่ได้ตั้งค่าเซิร์ฟเวอร์\nเพิ่มลงใน .vantorel/mcp.json ของโปรเจกต์ในรูปแบบ {v}",  // th
        "🔌 MCP: 設定されたサーバーがありません。\nプロジェクトの .vantorel/mcp.json に {v} の形式で追加してください。",  // ja
        "🔌 MCP：未配置服务器。\n请以 {v} 的格式添加到项目的 .vantorel/mcp.json。",  // zh
        "🔌 MCP：未設定伺服器。\n請以 {v} 的格式加入專案的 .vantorel/mcp.json。",  // zh-hant
        "🔌 MCP: chưa cấu hình máy chủ nào.\nHãy thêm vào .vantorel/mcp.json của dự án theo dạng {v}.",  // vi
        "🔌 MCP: belum ada server yang diatur.\nTambahkan ke .vantorel/mcp.json proyek dalam bentuk {v}.",  // id
        "🔌 MCP: no hay servidores configurados.\nAñádelos al .vantorel/mcp.json del proyecto con la forma {v}.",  // es
        "🔌 MCP: nenhum servidor configurado.\nAdicione-os ao .vantorel/mcp.json do projeto no formato {v}.",  // pt
        "🔌 MCP: keine Server eingerichtet.\nTrage sie in die .vantorel/mcp.json des Projekts in der Form {v} ein.",  // de
        "🔌 MCP : aucun serveur configuré.\nAjoutez-les au .vantorel/mcp.json du projet sous la forme {v}.",  // fr
        "🔌 MCP: कोई सर्वर कॉन्फ़िगर नहीं है।\nप्रोजेक्ट की .vantorel/mcp.json में {v} रूप में जोड़ें।",  // hi
        "🔌 MCP: لا توجد خوادم مُعدّة.\nأضفها إلى ملف .vantorel/mcp.json في المشروع بالصيغة {v}.",  // ar
        "🔌 MCP: серверы не настроены.\nДобавьте их в .vantorel/mcp.json проекта в виде {v}."}},  // ru
    {"mcp.example_name", {
        "name",  // en
        "이름",  // ko
        "ชื่อ",  // th
        "名前",  // ja
        "名称",  // zh
        "名稱",  // zh-hant
        "tên",  // vi
        "nama",  // id
        "nombre",  // es
        "nome",  // pt
        "name",  // de
        "nom",  // fr
        "नाम",  // hi
        "الاسم",  // ar
        "имя"}},  // ru
    {"mcp.servers", {
        "🔌 MCP servers: {n}",  // en
        "🔌 MCP 서버 {n}개",  // ko
        "🔌 เซิร์ฟเวอร์ MCP {n} รายการ",  // th
        "🔌 MCP サーバー {n} 件",  // ja
        "🔌 MCP 服务器 {n} 个",  // zh
        "🔌 MCP 伺服器 {n} 個",  // zh-hant
        "🔌 Máy chủ MCP: {n}",  // vi
        "🔌 Server MCP: {n}",  // id
        "🔌 Servidores MCP: {n}",  // es
        "🔌 Servidores MCP: {n}",  // pt
        "🔌 MCP-Server: {n}",  // de
        "🔌 Serveurs MCP : {n}",  // fr
        "🔌 MCP सर्वर: {n}",  // hi
        "🔌 خوادم MCP: {n}",  // ar
        "🔌 Серверы MCP: {n}"}},  // ru
    {"mcp.servers_note", {
        "The agent uses these servers' tools automatically from the next turn (name: server__tool).",  // en
        "에이전트가 다음 턴부터 이 서버들의 툴을 자동 사용합니다(이름: 서버__툴).",  // ko
        "เอเจนต์จะใช้เครื่องมือของเซิร์ฟเวอร์เหล่านี้โดยอัตโนมัติตั้งแต่รอบถัดไป (ชื่อ: server__tool)",  // th
        "エージェントは次のターンからこれらのサーバーのツールを自動で使います（名前: サーバー__ツール）。",  // ja
        "智能体将从下一轮起自动使用这些服务器的工具（名称：服务器__工具）。",  // zh
        "代理將從下一輪起自動使用這些伺服器的工具（名稱：伺服器__工具）。",  // zh-hant
        "Tác nhân sẽ tự dùng công cụ của các máy chủ này từ lượt sau (tên: server__tool).",  // vi
        "Agen otomatis memakai alat dari server ini mulai giliran berikutnya (nama: server__tool).",  // id
        "El agente usará automáticamente las herramientas de estos servidores desde el próximo turno (nombre: servidor__herramienta).",  // es
        "O agente usa automaticamente as ferramentas destes servidores a partir do próximo turno (nome: servidor__ferramenta).",  // pt
        "Der Agent nutzt die Werkzeuge dieser Server ab dem nächsten Zug automatisch (Name: server__tool).",  // de
        "L’agent utilise automatiquement les outils de ces serveurs dès le prochain tour (nom : serveur__outil).",  // fr
        "एजेंट अगले टर्न से इन सर्वरों के टूल अपने आप उपयोग करेगा (नाम: server__tool)।",  // hi
        "سيستخدم الوكيل أدوات هذه الخوادم تلقائيًا بدءًا من الدور التالي (الاسم: server__tool).",  // ar
        "Агент будет сам использовать инструменты этих серверов со следующего хода (имя: server__tool)."}},  // ru
    {"agent.start_failed", {
        "❌ {v} failed to start: {t}",  // en
        "❌ {v} 시작 실패: {t}",  // ko
        "❌ เริ่ม {v} ไม่สำเร็จ: {t}",  // th
        "❌ {v} の起動に失敗: {t}",  // ja
        "❌ {v} 启动失败：{t}",  // zh
        "❌ {v} 啟動失敗：{t}",  // zh-hant
        "❌ Không khởi động được {v}: {t}",  // vi
        "❌ {v} gagal dimulai: {t}",  // id
        "❌ {v} no pudo iniciarse: {t}",  // es
        "❌ {v} não pôde iniciar: {t}",  // pt
        "❌ {v} konnte nicht starten: {t}",  // de
        "❌ Échec du démarrage de {v} : {t}",  // fr
        "❌ {v} शुरू नहीं हो सका: {t}",  // hi
        "❌ تعذّر بدء {v}: {t}",  // ar
        "❌ Не удалось запустить {v}: {t}"}},  // ru
    {"agent.session_started", {
        "✅ {v} session started",  // en
        "✅ {v} 세션 시작",  // ko
        "✅ เริ่มเซสชัน {v} แล้ว",  // th
        "✅ {v} セッション開始",  // ja
        "✅ {v} 会话已开始",  // zh
        "✅ {v} 工作階段已開始",  // zh-hant
        "✅ Đã bắt đầu phiên {v}",  // vi
        "✅ Sesi {v} dimulai",  // id
        "✅ Sesión de {v} iniciada",  // es
        "✅ Sessão do {v} iniciada",  // pt
        "✅ {v}-Sitzung gestartet",  // de
        "✅ Session {v} démarrée",  // fr
        "✅ {v} सत्र शुरू हुआ",  // hi
        "✅ بدأت جلسة {v}",  // ar
        "✅ Сессия {v} запущена"}},  // ru
    {"files.exists", {
        "Already exists: {p}",  // en
        "이미 있음: {p}",  // ko
        "มีอยู่แล้ว: {p}",  // th
        "既に存在します: {p}",  // ja
        "已存在：{p}",  // zh
        "已存在：{p}",  // zh-hant
        "Đã tồn tại: {p}",  // vi
        "Sudah ada: {p}",  // id
        "Ya existe: {p}",  // es
        "Já existe: {p}",  // pt
        "Existiert bereits: {p}",  // de
        "Existe déjà : {p}",  // fr
        "पहले से मौजूद: {p}",  // hi
        "موجود بالفعل: {p}",  // ar
        "Уже существует: {p}"}},  // ru
    {"files.create_failed", {
        "Couldn't create: {v}",  // en
        "생성 실패: {v}",  // ko
        "สร้างไม่สำเร็จ: {v}",  // th
        "作成に失敗: {v}",  // ja
        "创建失败：{v}",  // zh
        "建立失敗：{v}",  // zh-hant
        "Tạo thất bại: {v}",  // vi
        "Gagal membuat: {v}",  // id
        "Error al crear: {v}",  // es
        "Falha ao criar: {v}",  // pt
        "Erstellen fehlgeschlagen: {v}",  // de
        "Échec de la création : {v}",  // fr
        "बनाना विफल: {v}",  // hi
        "فشل الإنشاء: {v}",  // ar
        "Не удалось создать: {v}"}},  // ru
    {"files.created", {
        "New file: {p}",  // en
        "새 파일: {p}",  // ko
        "ไฟล์ใหม่: {p}",  // th
        "新しいファイル: {p}",  // ja
        "新文件：{p}",  // zh
        "新檔案：{p}",  // zh-hant
        "Tệp mới: {p}",  // vi
        "Berkas baru: {p}",  // id
        "Archivo nuevo: {p}",  // es
        "Novo arquivo: {p}",  // pt
        "Neue Datei: {p}",  // de
        "Nouveau fichier : {p}",  // fr
        "नई फ़ाइल: {p}",  // hi
        "ملف جديد: {p}",  // ar
        "Новый файл: {p}"}},  // ru
    {"files.rename_failed", {
        "Rename failed: {v}",  // en
        "이름 변경 실패: {v}",  // ko
        "เปลี่ยนชื่อไม่สำเร็จ: {v}",  // th
        "名前の変更に失敗: {v}",  // ja
        "重命名失败：{v}",  // zh
        "重新命名失敗：{v}",  // zh-hant
        "Đổi tên thất bại: {v}",  // vi
        "Gagal mengganti nama: {v}",  // id
        "Error al renombrar: {v}",  // es
        "Falha ao renomear: {v}",  // pt
        "Umbenennen fehlgeschlagen: {v}",  // de
        "Échec du renommage : {v}",  // fr
        "नाम बदलना विफल: {v}",  // hi
        "فشلت إعادة التسمية: {v}",  // ar
        "Не удалось переименовать: {v}"}},  // ru
    {"files.renamed", {
        "Renamed: {p}",  // en
        "이름 변경: {p}",  // ko
        "เปลี่ยนชื่อแล้ว: {p}",  // th
        "名前を変更: {p}",  // ja
        "已重命名：{p}",  // zh
        "已重新命名：{p}",  // zh-hant
        "Đã đổi tên: {p}",  // vi
        "Nama diganti: {p}",  // id
        "Renombrado: {p}",  // es
        "Renomeado: {p}",  // pt
        "Umbenannt: {p}",  // de
        "Renommé : {p}",  // fr
        "नाम बदला: {p}",  // hi
        "تمت إعادة التسمية: {p}",  // ar
        "Переименовано: {p}"}},  // ru
    {"files.bad_name", {
        "Invalid name: {p}",  // en
        "잘못된 이름: {p}",  // ko
        "ชื่อไม่ถูกต้อง: {p}",  // th
        "無効な名前: {p}",  // ja
        "无效的名称：{p}",  // zh
        "無效的名稱：{p}",  // zh-hant
        "Tên không hợp lệ: {p}",  // vi
        "Nama tidak valid: {p}",  // id
        "Nombre no válido: {p}",  // es
        "Nome inválido: {p}",  // pt
        "Ungültiger Name: {p}",  // de
        "Nom invalide : {p}",  // fr
        "अमान्य नाम: {p}",  // hi
        "اسم غير صالح: {p}",  // ar
        "Недопустимое имя: {p}"}},  // ru
    {"files.shown_of", {
        "{n} of {t} shown",  // en
        "{n} / {t}개 표시",  // ko
        "แสดง {n} จาก {t}",  // th
        "{n} / {t} 件を表示",  // ja
        "显示 {n} / {t}",  // zh
        "顯示 {n} / {t}",  // zh-hant
        "Hiển thị {n} / {t}",  // vi
        "{n} dari {t} ditampilkan",  // id
        "{n} de {t} mostrados",  // es
        "{n} de {t} exibidos",  // pt
        "{n} von {t} angezeigt",  // de
        "{n} sur {t} affichés",  // fr
        "{n} / {t} दिखाए गए",  // hi
        "عرض {n} من {t}",  // ar
        "Показано {n} из {t}"}},  // ru
    {"search.running", {
        "Searching…",  // en
        "검색 중…",  // ko
        "กำลังค้นหา…",  // th
        "検索中…",  // ja
        "正在搜索…",  // zh
        "正在搜尋…",  // zh-hant
        "Đang tìm…",  // vi
        "Mencari…",  // id
        "Buscando…",  // es
        "Pesquisando…",  // pt
        "Suche läuft…",  // de
        "Recherche…",  // fr
        "खोज जारी है…",  // hi
        "جارٍ البحث…",  // ar
        "Поиск…"}},  // ru
    {"reminder.title", {
        "vantorel schedule",  // en
        "vantorel 일정",  // ko
        "กำหนดการ vantorel",  // th
        "vantorel の予定",  // ja
        "vantorel 日程",  // zh
        "vantorel 行程",  // zh-hant
        "Lịch vantorel",  // vi
        "Jadwal vantorel",  // id
        "Agenda de vantorel",  // es
        "Agenda do vantorel",  // pt
        "vantorel-Termine",  // de
        "Agenda vantorel",  // fr
        "vantorel कार्यक्रम",  // hi
        "جدول vantorel",  // ar
        "Расписание vantorel"}},  // ru
    {"reminder.now", {
        "Now: {v} — commit your work and tidy up?",  // en
        "지금: {v} — 작업 커밋하고 정리할까요?",  // ko
        "ตอนนี้: {v} — คอมมิตงานและจัดระเบียบไหม?",  // th
        "今: {v} — 作業をコミットして整理しますか？",  // ja
        "现在：{v} — 要提交工作并整理一下吗？",  // zh
        "現在：{v} — 要提交工作並整理一下嗎？",  // zh-hant
        "Bây giờ: {v} — commit công việc và dọn dẹp nhé?",  // vi
        "Sekarang: {v} — commit pekerjaan dan rapikan?",  // id
        "Ahora: {v} — ¿haces commit del trabajo y ordenas?",  // es
        "Agora: {v} — fazer commit do trabalho e organizar?",  // pt
        "Jetzt: {v} — Arbeit committen und aufräumen?",  // de
        "Maintenant : {v} — valider votre travail et ranger ?",  // fr
        "अभी: {v} — काम कमिट करके समेट लें?",  // hi
        "الآن: {v} — هل تحفظ عملك بإيداع وترتّب؟",  // ar
        "Сейчас: {v} — закоммитить работу и навести порядок?"}},  // ru
    {"reminder.ahead", {
        "In {n} min: {v} — commit your work and tidy up?",  // en
        "{n}분 후: {v} — 작업 커밋하고 정리할까요?",  // ko
        "อีก {n} นาที: {v} — คอมมิตงานและจัดระเบียบไหม?",  // th
        "{n} 分後: {v} — 作業をコミットして整理しますか？",  // ja
        "{n} 分钟后：{v} — 要提交工作并整理一下吗？",  // zh
        "{n} 分鐘後：{v} — 要提交工作並整理一下嗎？",  // zh-hant
        "Sau {n} phút: {v} — commit công việc và dọn dẹp nhé?",  // vi
        "{n} menit lagi: {v} — commit pekerjaan dan rapikan?",  // id
        "En {n} min: {v} — ¿haces commit del trabajo y ordenas?",  // es
        "Em {n} min: {v} — fazer commit do trabalho e organizar?",  // pt
        "In {n} Min.: {v} — Arbeit committen und aufräumen?",  // de
        "Dans {n} min : {v} — valider votre travail et ranger ?",  // fr
        "{n} मिनट में: {v} — काम कमिट करके समेट लें?",  // hi
        "بعد {n} دقيقة: {v} — هل تحفظ عملك بإيداع وترتّب؟",  // ar
        "Через {n} мин: {v} — закоммитить работу и навести порядок?"}},  // ru
    {"folder.pick", {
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
        "Выберите папку"}},  // ru
    {"login.issuing_code", {
        "Getting a code…",  // en
        "코드 발급 중…",  // ko
        "กำลังออกรหัส…",  // th
        "コードを発行中…",  // ja
        "正在获取代码…",  // zh
        "正在取得代碼…",  // zh-hant
        "Đang cấp mã…",  // vi
        "Mendapatkan kode…",  // id
        "Obteniendo un código…",  // es
        "Obtendo um código…",  // pt
        "Code wird ausgestellt…",  // de
        "Obtention d’un code…",  // fr
        "कोड जारी हो रहा है…",  // hi
        "جارٍ إصدار رمز…",  // ar
        "Получение кода…"}},  // ru
    {"login.failed.start", {
        "Couldn't start sign-in: {v}",  // en
        "로그인 시작 실패: {v}",  // ko
        "เริ่มลงชื่อเข้าใช้ไม่สำเร็จ: {v}",  // th
        "ログインを開始できません: {v}",  // ja
        "无法开始登录：{v}",  // zh
        "無法開始登入：{v}",  // zh-hant
        "Không thể bắt đầu đăng nhập: {v}",  // vi
        "Gagal memulai masuk: {v}",  // id
        "No se pudo iniciar sesión: {v}",  // es
        "Não foi possível iniciar o login: {v}",  // pt
        "Anmeldung konnte nicht starten: {v}",  // de
        "Impossible de lancer la connexion : {v}",  // fr
        "साइन-इन शुरू नहीं हो सका: {v}",  // hi
        "تعذّر بدء تسجيل الدخول: {v}",  // ar
        "Не удалось начать вход: {v}"}},  // ru
    {"login.failed.poll", {
        "Sign-in check failed: {v}",  // en
        "폴링 오류: {v}",  // ko
        "ตรวจสอบการลงชื่อเข้าใช้ไม่สำเร็จ: {v}",  // th
        "ログイン確認エラー: {v}",  // ja
        "登录检查出错：{v}",  // zh
        "登入檢查錯誤：{v}",  // zh-hant
        "Lỗi kiểm tra đăng nhập: {v}",  // vi
        "Pemeriksaan masuk gagal: {v}",  // id
        "Error al comprobar el inicio de sesión: {v}",  // es
        "Erro ao verificar o login: {v}",  // pt
        "Anmeldeprüfung fehlgeschlagen: {v}",  // de
        "Échec de la vérification de connexion : {v}",  // fr
        "साइन-इन जाँच विफल: {v}",  // hi
        "فشل التحقق من تسجيل الدخول: {v}",  // ar
        "Ошибка проверки входа: {v}"}},  // ru
    {"login.failed.denied", {
        "Approval failed: {v}",  // en
        "승인 실패: {v}",  // ko
        "การอนุมัติไม่สำเร็จ: {v}",  // th
        "承認に失敗: {v}",  // ja
        "批准失败：{v}",  // zh
        "核准失敗：{v}",  // zh-hant
        "Phê duyệt thất bại: {v}",  // vi
        "Persetujuan gagal: {v}",  // id
        "La aprobación falló: {v}",  // es
        "A aprovação falhou: {v}",  // pt
        "Freigabe fehlgeschlagen: {v}",  // de
        "Échec de l’approbation : {v}",  // fr
        "स्वीकृति विफल: {v}",  // hi
        "فشلت الموافقة: {v}",  // ar
        "Подтверждение не удалось: {v}"}},  // ru
    {"login.cause.no_device_code", {
        "no deviceCode in the answer",  // en
        "deviceCode 누락",  // ko
        "ไม่มี deviceCode ในคำตอบ",  // th
        "応答に deviceCode がありません",  // ja
        "响应中缺少 deviceCode",  // zh
        "回應中缺少 deviceCode",  // zh-hant
        "câu trả lời thiếu deviceCode",  // vi
        "jawaban tanpa deviceCode",  // id
        "falta deviceCode en la respuesta",  // es
        "resposta sem deviceCode",  // pt
        "kein deviceCode in der Antwort",  // de
        "deviceCode absent de la réponse",  // fr
        "उत्तर में deviceCode नहीं है",  // hi
        "لا يوجد deviceCode في الرد",  // ar
        "в ответе нет deviceCode"}},  // ru
    {"login.cause.no_access_token", {
        "no accessToken in the answer",  // en
        "accessToken 누락",  // ko
        "ไม่มี accessToken ในคำตอบ",  // th
        "応答に accessToken がありません",  // ja
        "响应中缺少 accessToken",  // zh
        "回應中缺少 accessToken",  // zh-hant
        "câu trả lời thiếu accessToken",  // vi
        "jawaban tanpa accessToken",  // id
        "falta accessToken en la respuesta",  // es
        "resposta sem accessToken",  // pt
        "kein accessToken in der Antwort",  // de
        "accessToken absent de la réponse",  // fr
        "उत्तर में accessToken नहीं है",  // hi
        "لا يوجد accessToken في الرد",  // ar
        "в ответе нет accessToken"}},  // ru
    {"login.cause.request", {
        "the billing server request failed",  // en
        "빌링 서버 요청 실패",  // ko
        "คำขอไปยังเซิร์ฟเวอร์เรียกเก็บเงินล้มเหลว",  // th
        "課金サーバーへのリクエストに失敗",  // ja
        "计费服务器请求失败",  // zh
        "計費伺服器請求失敗",  // zh-hant
        "yêu cầu tới máy chủ thanh toán thất bại",  // vi
        "permintaan ke server penagihan gagal",  // id
        "falló la solicitud al servidor de facturación",  // es
        "a solicitação ao servidor de cobrança falhou",  // pt
        "Anfrage an den Abrechnungsserver fehlgeschlagen",  // de
        "la requête au serveur de facturation a échoué",  // fr
        "बिलिंग सर्वर अनुरोध विफल",  // hi
        "فشل طلب خادم الفوترة",  // ar
        "запрос к серверу оплаты не удался"}},  // ru
    {"login.cause.response", {
        "the billing server's answer couldn't be read",  // en
        "빌링 응답 파싱 실패",  // ko
        "อ่านคำตอบของเซิร์ฟเวอร์เรียกเก็บเงินไม่ได้",  // th
        "課金サーバーの応答を解析できません",  // ja
        "无法解析计费服务器的响应",  // zh
        "無法解析計費伺服器的回應",  // zh-hant
        "không đọc được câu trả lời của máy chủ thanh toán",  // vi
        "jawaban server penagihan tidak terbaca",  // id
        "no se pudo leer la respuesta del servidor de facturación",  // es
        "não foi possível ler a resposta do servidor de cobrança",  // pt
        "Antwort des Abrechnungsservers unlesbar",  // de
        "réponse du serveur de facturation illisible",  // fr
        "बिलिंग सर्वर का उत्तर पढ़ा नहीं जा सका",  // hi
        "تعذّرت قراءة رد خادم الفوترة",  // ar
        "не удалось разобрать ответ сервера оплаты"}},  // ru
    {"pair.failed", {
        "Couldn't get a pairing code: {v}",  // en
        "페어링 코드를 받지 못했어요: {v}",  // ko
        "รับรหัสจับคู่ไม่ได้: {v}",  // th
        "ペアリングコードを取得できません: {v}",  // ja
        "无法获取配对码：{v}",  // zh
        "無法取得配對碼：{v}",  // zh-hant
        "Không lấy được mã ghép nối: {v}",  // vi
        "Gagal mendapatkan kode pemasangan: {v}",  // id
        "No se pudo obtener un código de emparejamiento: {v}",  // es
        "Não foi possível obter um código de pareamento: {v}",  // pt
        "Kopplungscode konnte nicht abgerufen werden: {v}",  // de
        "Impossible d’obtenir un code d’appairage : {v}",  // fr
        "पेयरिंग कोड नहीं मिल सका: {v}",  // hi
        "تعذّر الحصول على رمز الاقتران: {v}",  // ar
        "Не удалось получить код сопряжения: {v}"}},  // ru
    {"pair.retry", {
        "Try again",  // en
        "다시 시도",  // ko
        "ลองอีกครั้ง",  // th
        "再試行",  // ja
        "重试",  // zh
        "重試",  // zh-hant
        "Thử lại",  // vi
        "Coba lagi",  // id
        "Reintentar",  // es
        "Tentar novamente",  // pt
        "Erneut versuchen",  // de
        "Réessayer",  // fr
        "फिर से प्रयास करें",  // hi
        "أعد المحاولة",  // ar
        "Повторить"}},  // ru
    {"pair.cause.not_logged_in", {
        "not signed in",  // en
        "로그인되어 있지 않음",  // ko
        "ยังไม่ได้ลงชื่อเข้าใช้",  // th
        "ログインしていません",  // ja
        "未登录",  // zh
        "未登入",  // zh-hant
        "chưa đăng nhập",  // vi
        "belum masuk",  // id
        "sin sesión iniciada",  // es
        "sem login",  // pt
        "nicht angemeldet",  // de
        "non connecté",  // fr
        "साइन इन नहीं है",  // hi
        "لم يتم تسجيل الدخول",  // ar
        "вход не выполнен"}},  // ru
    {"pair.cause.no_code", {
        "no code in the answer",  // en
        "pair code 누락",  // ko
        "ไม่มีรหัสในคำตอบ",  // th
        "応答にコードがありません",  // ja
        "响应中没有代码",  // zh
        "回應中沒有代碼",  // zh-hant
        "câu trả lời không có mã",  // vi
        "jawaban tanpa kode",  // id
        "la respuesta no trae código",  // es
        "resposta sem código",  // pt
        "kein Code in der Antwort",  // de
        "pas de code dans la réponse",  // fr
        "उत्तर में कोड नहीं है",  // hi
        "لا يوجد رمز في الرد",  // ar
        "в ответе нет кода"}},  // ru
    {"layout.single", {
        "Single",  // en
        "단일",  // ko
        "เดี่ยว",  // th
        "単一",  // ja
        "单栏",  // zh
        "單欄",  // zh-hant
        "Đơn",  // vi
        "Tunggal",  // id
        "Único",  // es
        "Único",  // pt
        "Einzeln",  // de
        "Unique",  // fr
        "एकल",  // hi
        "مفرد",  // ar
        "Один"}},  // ru
    {"layout.left_right", {
        "Left/right",  // en
        "좌우",  // ko
        "ซ้าย/ขวา",  // th
        "左右",  // ja
        "左右",  // zh
        "左右",  // zh-hant
        "Trái/phải",  // vi
        "Kiri/kanan",  // id
        "Izquierda/derecha",  // es
        "Esquerda/direita",  // pt
        "Links/rechts",  // de
        "Gauche/droite",  // fr
        "बाएँ/दाएँ",  // hi
        "يسار/يمين",  // ar
        "Слева/справа"}},  // ru
    {"layout.top_bottom", {
        "Top/bottom",  // en
        "위아래",  // ko
        "บน/ล่าง",  // th
        "上下",  // ja
        "上下",  // zh
        "上下",  // zh-hant
        "Trên/dưới",  // vi
        "Atas/bawah",  // id
        "Arriba/abajo",  // es
        "Cima/baixo",  // pt
        "Oben/unten",  // de
        "Haut/bas",  // fr
        "ऊपर/नीचे",  // hi
        "أعلى/أسفل",  // ar
        "Сверху/снизу"}},  // ru
    {"layout.quad", {
        "Quad",  // en
        "4분할",  // ko
        "4 ช่อง",  // th
        "4分割",  // ja
        "四分屏",  // zh
        "四分割",  // zh-hant
        "4 ô",  // vi
        "4 bagian",  // id
        "Cuádruple",  // es
        "Quádruplo",  // pt
        "Vierfach",  // de
        "Quatre",  // fr
        "चार भाग",  // hi
        "رباعي",  // ar
        "Четыре"}},  // ru
    {"layout.left_stack_right", {
        "Left 2 + right 1",  // en
        "좌2+우1",  // ko
        "ซ้าย 2 + ขวา 1",  // th
        "左2+右1",  // ja
        "左2+右1",  // zh
        "左2+右1",  // zh-hant
        "Trái 2 + phải 1",  // vi
        "Kiri 2 + kanan 1",  // id
        "2 izquierda + 1 derecha",  // es
        "2 esquerda + 1 direita",  // pt
        "Links 2 + rechts 1",  // de
        "2 à gauche + 1 à droite",  // fr
        "बाएँ 2 + दाएँ 1",  // hi
        "يسار 2 + يمين 1",  // ar
        "Слева 2 + справа 1"}},  // ru
    {"layout.three_column", {
        "3 columns",  // en
        "3칼럼",  // ko
        "3 คอลัมน์",  // th
        "3カラム",  // ja
        "三栏",  // zh
        "三欄",  // zh-hant
        "3 cột",  // vi
        "3 kolom",  // id
        "3 columnas",  // es
        "3 colunas",  // pt
        "3 Spalten",  // de
        "3 colonnes",  // fr
        "3 कॉलम",  // hi
        "3 أعمدة",  // ar
        "3 колонки"}},  // ru
    {"sidebar.open_panes", {
        "Open panes ({v})",  // en
        "열린 패널 ({v})",  // ko
        "แผงที่เปิดอยู่ ({v})",  // th
        "開いているパネル（{v}）",  // ja
        "已打开的面板（{v}）",  // zh
        "已開啟的面板（{v}）",  // zh-hant
        "Bảng đang mở ({v})",  // vi
        "Panel terbuka ({v})",  // id
        "Paneles abiertos ({v})",  // es
        "Painéis abertos ({v})",  // pt
        "Offene Bereiche ({v})",  // de
        "Panneaux ouverts ({v})",  // fr
        "खुले पैनल ({v})",  // hi
        "اللوحات المفتوحة ({v})",  // ar
        "Открытые панели ({v})"}},  // ru
    {"sidebar.empty_pane", {
        "＋ Empty pane",  // en
        "＋ 빈 패널",  // ko
        "＋ แผงว่าง",  // th
        "＋ 空のパネル",  // ja
        "＋ 空面板",  // zh
        "＋ 空面板",  // zh-hant
        "＋ Bảng trống",  // vi
        "＋ Panel kosong",  // id
        "＋ Panel vacío",  // es
        "＋ Painel vazio",  // pt
        "＋ Leerer Bereich",  // de
        "＋ Panneau vide",  // fr
        "＋ खाली पैनल",  // hi
        "＋ لوحة فارغة",  // ar
        "＋ Пустая панель"}},  // ru
    {"sidebar.cli_sessions", {
        "{v} · {t} sessions",  // en
        "{v} · {t} 세션",  // ko
        "{v} · เซสชัน {t}",  // th
        "{v} · {t} セッション",  // ja
        "{v} · {t} 会话",  // zh
        "{v} · {t} 工作階段",  // zh-hant
        "{v} · phiên {t}",  // vi
        "{v} · sesi {t}",  // id
        "{v} · sesiones de {t}",  // es
        "{v} · sessões do {t}",  // pt
        "{v} · {t}-Sitzungen",  // de
        "{v} · sessions {t}",  // fr
        "{v} · {t} सत्र",  // hi
        "{v} · جلسات {t}",  // ar
        "{v} · сессии {t}"}},  // ru
    {"review.unified", {
        "Unified view",  // en
        "통합 보기",  // ko
        "มุมมองรวม",  // th
        "統合表示",  // ja
        "合并视图",  // zh
        "合併檢視",  // zh-hant
        "Xem gộp",  // vi
        "Tampilan gabungan",  // id
        "Vista unificada",  // es
        "Visão unificada",  // pt
        "Zusammengeführt",  // de
        "Vue unifiée",  // fr
        "एकीकृत दृश्य",  // hi
        "عرض موحّد",  // ar
        "Общий вид"}},  // ru
    {"review.split", {
        "Split view",  // en
        "분할 보기",  // ko
        "มุมมองแยก",  // th
        "分割表示",  // ja
        "分栏视图",  // zh
        "分欄檢視",  // zh-hant
        "Xem tách",  // vi
        "Tampilan terpisah",  // id
        "Vista dividida",  // es
        "Visão dividida",  // pt
        "Geteilte Ansicht",  // de
        "Vue scindée",  // fr
        "विभाजित दृश्य",  // hi
        "عرض مقسّم",  // ar
        "Раздельный вид"}},  // ru
    {"review.too_large", {
        "Too large to show",  // en
        "너무 커서 표시할 수 없음",  // ko
        "ใหญ่เกินกว่าจะแสดง",  // th
        "大きすぎて表示できません",  // ja
        "太大，无法显示",  // zh
        "太大，無法顯示",  // zh-hant
        "Quá lớn để hiển thị",  // vi
        "Terlalu besar untuk ditampilkan",  // id
        "Demasiado grande para mostrarse",  // es
        "Grande demais para mostrar",  // pt
        "Zu groß zum Anzeigen",  // de
        "Trop volumineux pour être affiché",  // fr
        "दिखाने के लिए बहुत बड़ा",  // hi
        "أكبر من أن يُعرض",  // ar
        "Слишком большой для показа"}},  // ru
    {"timeline.more_before", {
        "⌃ Show earlier ({n}KB)",  // en
        "⌃ 이전 내용 더보기 ({n}KB)",  // ko
        "⌃ แสดงก่อนหน้า ({n}KB)",  // th
        "⌃ 前の内容をもっと見る（{n}KB）",  // ja
        "⌃ 显示更早内容（{n}KB）",  // zh
        "⌃ 顯示更早內容（{n}KB）",  // zh-hant
        "⌃ Xem phần trước ({n}KB)",  // vi
        "⌃ Tampilkan sebelumnya ({n}KB)",  // id
        "⌃ Mostrar lo anterior ({n}KB)",  // es
        "⌃ Mostrar o anterior ({n}KB)",  // pt
        "⌃ Früheres anzeigen ({n}KB)",  // de
        "⌃ Afficher le début ({n} Ko)",  // fr
        "⌃ पहले का दिखाएँ ({n}KB)",  // hi
        "⌃ عرض السابق ({n}KB)",  // ar
        "⌃ Показать раньше ({n} КБ)"}},  // ru
    {"timeline.more_after", {
        "⌄ Show more ({n}KB more)",  // en
        "⌄ 더보기 ({n}KB 더)",  // ko
        "⌄ แสดงเพิ่ม (อีก {n}KB)",  // th
        "⌄ もっと見る（残り {n}KB）",  // ja
        "⌄ 显示更多（还有 {n}KB）",  // zh
        "⌄ 顯示更多（還有 {n}KB）",  // zh-hant
        "⌄ Xem thêm (còn {n}KB)",  // vi
        "⌄ Tampilkan lagi ({n}KB lagi)",  // id
        "⌄ Mostrar más ({n}KB más)",  // es
        "⌄ Mostrar mais (mais {n}KB)",  // pt
        "⌄ Mehr anzeigen (noch {n}KB)",  // de
        "⌄ Afficher plus (encore {n} Ko)",  // fr
        "⌄ और दिखाएँ ({n}KB और)",  // hi
        "⌄ عرض المزيد ({n}KB إضافية)",  // ar
        "⌄ Показать ещё (ещё {n} КБ)"}},  // ru
    {"slash.new.title", {
        "New session",  // en
        "새 세션",  // ko
        "เซสชันใหม่",  // th
        "新しいセッション",  // ja
        "新会话",  // zh
        "新工作階段",  // zh-hant
        "Phiên mới",  // vi
        "Sesi baru",  // id
        "Nueva sesión",  // es
        "Nova sessão",  // pt
        "Neue Sitzung",  // de
        "Nouvelle session",  // fr
        "नया सत्र",  // hi
        "جلسة جديدة",  // ar
        "Новая сессия"}},  // ru
    {"slash.new.desc", {
        "Create a new session in the current project",  // en
        "현재 프로젝트에 새 세션 생성",  // ko
        "สร้างเซสชันใหม่ในโปรเจกต์ปัจจุบัน",  // th
        "現在のプロジェクトに新しいセッションを作成",  // ja
        "在当前项目中创建新会话",  // zh
        "在目前專案中建立新工作階段",  // zh-hant
        "Tạo phiên mới trong dự án hiện tại",  // vi
        "Buat sesi baru di proyek saat ini",  // id
        "Crear una sesión nueva en el proyecto actual",  // es
        "Criar uma nova sessão no projeto atual",  // pt
        "Neue Sitzung im aktuellen Projekt anlegen",  // de
        "Créer une nouvelle session dans le projet actuel",  // fr
        "वर्तमान प्रोजेक्ट में नया सत्र बनाएँ",  // hi
        "إنشاء جلسة جديدة في المشروع الحالي",  // ar
        "Создать новую сессию в текущем проекте"}},  // ru
    {"slash.compact.title", {
        "Compact conversation",  // en
        "대화 압축",  // ko
        "บีบอัดบทสนทนา",  // th
        "会話を圧縮",  // ja
        "压缩对话",  // zh
        "壓縮對話",  // zh-hant
        "Nén hội thoại",  // vi
        "Padatkan percakapan",  // id
        "Compactar conversación",  // es
        "Compactar conversa",  // pt
        "Unterhaltung komprimieren",  // de
        "Compacter la conversation",  // fr
        "बातचीत संक्षिप्त करें",  // hi
        "ضغط المحادثة",  // ar
        "Сжать беседу"}},  // ru
    {"slash.compact.desc", {
        "Summarise the context to save tokens",  // en
        "컨텍스트를 요약해 토큰 절약",  // ko
        "สรุปบริบทเพื่อประหยัดโทเค็น",  // th
        "コンテキストを要約してトークンを節約",  // ja
        "总结上下文以节省令牌",  // zh
        "摘要上下文以節省權杖",  // zh-hant
        "Tóm tắt ngữ cảnh để tiết kiệm token",  // vi
        "Ringkas konteks untuk menghemat token",  // id
        "Resumir el contexto para ahorrar tokens",  // es
        "Resumir o contexto para economizar tokens",  // pt
        "Kontext zusammenfassen, um Tokens zu sparen",  // de
        "Résumer le contexte pour économiser des jetons",  // fr
        "टोकन बचाने के लिए संदर्भ का सार बनाएँ",  // hi
        "تلخيص السياق لتوفير الرموز",  // ar
        "Свести контекст, чтобы сэкономить токены"}},  // ru
    {"slash.mcp.title", {
        "MCP servers",  // en
        "MCP 서버",  // ko
        "เซิร์ฟเวอร์ MCP",  // th
        "MCP サーバー",  // ja
        "MCP 服务器",  // zh
        "MCP 伺服器",  // zh-hant
        "Máy chủ MCP",  // vi
        "Server MCP",  // id
        "Servidores MCP",  // es
        "Servidores MCP",  // pt
        "MCP-Server",  // de
        "Serveurs MCP",  // fr
        "MCP सर्वर",  // hi
        "خوادم MCP",  // ar
        "Серверы MCP"}},  // ru
    {"slash.mcp.desc", {
        "Show the configured MCP servers and tools (.vantorel/mcp.json)",  // en
        "설정된 MCP 서버·툴 보기 (.vantorel/mcp.json)",  // ko
        "ดูเซิร์ฟเวอร์และเครื่องมือ MCP ที่ตั้งค่าไว้ (.vantorel/mcp.json)",  // th
        "設定済みの MCP サーバー・ツールを表示（.vantorel/mcp.json）",  // ja
        "查看已配置的 MCP 服务器和工具（.vantorel/mcp.json）",  // zh
        "檢視已設定的 MCP 伺服器與工具（.vantorel/mcp.json）",  // zh-hant
        "Xem máy chủ và công cụ MCP đã cấu hình (.vantorel/mcp.json)",  // vi
        "Lihat server dan alat MCP yang diatur (.vantorel/mcp.json)",  // id
        "Ver los servidores y herramientas MCP configurados (.vantorel/mcp.json)",  // es
        "Ver os servidores e ferramentas MCP configurados (.vantorel/mcp.json)",  // pt
        "Eingerichtete MCP-Server und -Werkzeuge zeigen (.vantorel/mcp.json)",  // de
        "Voir les serveurs et outils MCP configurés (.vantorel/mcp.json)",  // fr
        "कॉन्फ़िगर किए गए MCP सर्वर और टूल देखें (.vantorel/mcp.json)",  // hi
        "عرض خوادم MCP وأدواتها المُعدّة (.vantorel/mcp.json)",  // ar
        "Показать настроенные серверы и инструменты MCP (.vantorel/mcp.json)"}},  // ru
    {"slash.clear.title", {
        "Clear conversation",  // en
        "대화 비우기",  // ko
        "ล้างบทสนทนา",  // th
        "会話を消去",  // ja
        "清空对话",  // zh
        "清除對話",  // zh-hant
        "Xóa hội thoại",  // vi
        "Kosongkan percakapan",  // id
        "Vaciar conversación",  // es
        "Limpar conversa",  // pt
        "Unterhaltung leeren",  // de
        "Vider la conversation",  // fr
        "बातचीत साफ़ करें",  // hi
        "مسح المحادثة",  // ar
        "Очистить беседу"}},  // ru
    {"slash.clear.desc", {
        "Reset the timeline",  // en
        "타임라인 초기화",  // ko
        "รีเซ็ตไทม์ไลน์",  // th
        "タイムラインを初期化",  // ja
        "重置时间线",  // zh
        "重設時間軸",  // zh-hant
        "Đặt lại dòng thời gian",  // vi
        "Atur ulang linimasa",  // id
        "Reiniciar la línea de tiempo",  // es
        "Reiniciar a linha do tempo",  // pt
        "Zeitleiste zurücksetzen",  // de
        "Réinitialiser la chronologie",  // fr
        "टाइमलाइन रीसेट करें",  // hi
        "إعادة تعيين الخط الزمني",  // ar
        "Сбросить ленту"}},  // ru
    {"slash.review.title", {
        "Review changes",  // en
        "변경사항 리뷰",  // ko
        "ตรวจทานการเปลี่ยนแปลง",  // th
        "変更をレビュー",  // ja
        "审查更改",  // zh
        "檢閱變更",  // zh-hant
        "Xem lại thay đổi",  // vi
        "Tinjau perubahan",  // id
        "Revisar cambios",  // es
        "Revisar alterações",  // pt
        "Änderungen prüfen",  // de
        "Revoir les modifications",  // fr
        "परिवर्तन देखें",  // hi
        "مراجعة التغييرات",  // ar
        "Просмотр изменений"}},  // ru
    {"slash.review.desc", {
        "git diff into the review panel",  // en
        "git diff 를 리뷰 패널로",  // ko
        "git diff ไปยังแผงตรวจทาน",  // th
        "git diff をレビューパネルへ",  // ja
        "将 git diff 放到审查面板",  // zh
        "將 git diff 放到檢閱面板",  // zh-hant
        "git diff vào bảng xem lại",  // vi
        "git diff ke panel tinjauan",  // id
        "git diff en el panel de revisión",  // es
        "git diff no painel de revisão",  // pt
        "git diff im Prüfbereich",  // de
        "git diff dans le panneau de revue",  // fr
        "git diff को समीक्षा पैनल में",  // hi
        "git diff في لوحة المراجعة",  // ar
        "git diff в панель просмотра"}},  // ru
    {"slash.fork.title", {
        "Fork session",  // en
        "세션 포크",  // ko
        "แยกเซสชัน",  // th
        "セッションをフォーク",  // ja
        "分叉会话",  // zh
        "分岔工作階段",  // zh-hant
        "Phân nhánh phiên",  // vi
        "Cabangkan sesi",  // id
        "Bifurcar sesión",  // es
        "Bifurcar sessão",  // pt
        "Sitzung abzweigen",  // de
        "Dupliquer la session",  // fr
        "सत्र फ़ोर्क करें",  // hi
        "تفريع الجلسة",  // ar
        "Ответвить сессию"}},  // ru
    {"slash.fork.desc", {
        "Duplicate the current session",  // en
        "현재 세션을 복제",  // ko
        "ทำสำเนาเซสชันปัจจุบัน",  // th
        "現在のセッションを複製",  // ja
        "复制当前会话",  // zh
        "複製目前的工作階段",  // zh-hant
        "Nhân bản phiên hiện tại",  // vi
        "Gandakan sesi saat ini",  // id
        "Duplicar la sesión actual",  // es
        "Duplicar a sessão atual",  // pt
        "Aktuelle Sitzung duplizieren",  // de
        "Dupliquer la session actuelle",  // fr
        "वर्तमान सत्र की प्रतिलिपि बनाएँ",  // hi
        "تكرار الجلسة الحالية",  // ar
        "Дублировать текущую сессию"}},  // ru
    {"dash.not_configured", {
        "The dashboard isn't set up yet.",  // en
        "아직 대시보드가 설정되지 않았어요.",  // ko
        "ยังไม่ได้ตั้งค่าแดชบอร์ด",  // th
        "ダッシュボードはまだ設定されていません。",  // ja
        "仪表板尚未设置。",  // zh
        "儀表板尚未設定。",  // zh-hant
        "Bảng điều khiển chưa được thiết lập.",  // vi
        "Dasbor belum diatur.",  // id
        "El panel aún no está configurado.",  // es
        "O painel ainda não foi configurado.",  // pt
        "Das Dashboard ist noch nicht eingerichtet.",  // de
        "Le tableau de bord n’est pas encore configuré.",  // fr
        "डैशबोर्ड अभी सेट नहीं हुआ है।",  // hi
        "لم يتم إعداد لوحة المعلومات بعد.",  // ar
        "Панель ещё не настроена."}},  // ru
    {"dash.token_missing", {
        "Just add the admin token and it turns on.",  // en
        "관리자 토큰만 넣으면 바로 켜져요.",  // ko
        "ใส่โทเค็นผู้ดูแลแล้วจะเปิดใช้งานทันที",  // th
        "管理者トークンを入れるだけですぐに有効になります。",  // ja
        "只需填入管理员令牌即可启用。",  // zh
        "只需填入管理員權杖即可啟用。",  // zh-hant
        "Chỉ cần thêm token quản trị là bật ngay.",  // vi
        "Cukup masukkan token admin, langsung aktif.",  // id
        "Solo añade el token de administrador y se activa.",  // es
        "Basta adicionar o token de administrador para ativar.",  // pt
        "Admin-Token eintragen, schon ist es an.",  // de
        "Ajoutez simplement le jeton administrateur pour l’activer.",  // fr
        "बस एडमिन टोकन डालें, यह चालू हो जाएगा।",  // hi
        "أضف رمز المسؤول فقط ليعمل فورًا.",  // ar
        "Добавьте токен администратора — и всё включится."}},  // ru
    {"dash.api_error", {
        "admin API error: {v}",  // en
        "admin API 오류: {v}",  // ko
        "ข้อผิดพลาด admin API: {v}",  // th
        "admin API エラー: {v}",  // ja
        "admin API 错误：{v}",  // zh
        "admin API 錯誤：{v}",  // zh-hant
        "Lỗi admin API: {v}",  // vi
        "Kesalahan admin API: {v}",  // id
        "Error de la admin API: {v}",  // es
        "Erro da admin API: {v}",  // pt
        "Fehler der Admin-API: {v}",  // de
        "Erreur de l’API admin : {v}",  // fr
        "admin API त्रुटि: {v}",  // hi
        "خطأ في admin API: {v}",  // ar
        "Ошибка admin API: {v}"}},  // ru
    {"dash.card.revenue_30d", {
        "Revenue (30 days)",  // en
        "매출(30일)",  // ko
        "รายได้ (30 วัน)",  // th
        "売上（30日）",  // ja
        "收入（30天）",  // zh
        "營收（30天）",  // zh-hant
        "Doanh thu (30 ngày)",  // vi
        "Pendapatan (30 hari)",  // id
        "Ingresos (30 días)",  // es
        "Receita (30 dias)",  // pt
        "Umsatz (30 Tage)",  // de
        "Chiffre d’affaires (30 jours)",  // fr
        "राजस्व (30 दिन)",  // hi
        "الإيرادات (30 يومًا)",  // ar
        "Выручка (30 дней)"}},  // ru
    {"dash.card.active_subscriptions", {
        "Active subscriptions",  // en
        "활성 구독",  // ko
        "การสมัครที่ใช้งานอยู่",  // th
        "有効なサブスクリプション",  // ja
        "活跃订阅",  // zh
        "有效訂閱",  // zh-hant
        "Gói đăng ký đang hoạt động",  // vi
        "Langganan aktif",  // id
        "Suscripciones activas",  // es
        "Assinaturas ativas",  // pt
        "Aktive Abos",  // de
        "Abonnements actifs",  // fr
        "सक्रिय सदस्यताएँ",  // hi
        "الاشتراكات النشطة",  // ar
        "Активные подписки"}},  // ru
    {"dash.card.new_subscriptions_30d", {
        "New subscriptions (30 days)",  // en
        "신규 구독(30일)",  // ko
        "การสมัครใหม่ (30 วัน)",  // th
        "新規サブスクリプション（30日）",  // ja
        "新订阅（30天）",  // zh
        "新訂閱（30天）",  // zh-hant
        "Đăng ký mới (30 ngày)",  // vi
        "Langganan baru (30 hari)",  // id
        "Suscripciones nuevas (30 días)",  // es
        "Novas assinaturas (30 dias)",  // pt
        "Neue Abos (30 Tage)",  // de
        "Nouveaux abonnements (30 jours)",  // fr
        "नई सदस्यताएँ (30 दिन)",  // hi
        "اشتراكات جديدة (30 يومًا)",  // ar
        "Новые подписки (30 дней)"}},  // ru
    {"dash.card.payments_30d", {
        "Payments (30 days)",  // en
        "결제 건수(30일)",  // ko
        "จำนวนการชำระเงิน (30 วัน)",  // th
        "決済件数（30日）",  // ja
        "付款笔数（30天）",  // zh
        "付款筆數（30天）",  // zh-hant
        "Số lượt thanh toán (30 ngày)",  // vi
        "Jumlah pembayaran (30 hari)",  // id
        "Pagos (30 días)",  // es
        "Pagamentos (30 dias)",  // pt
        "Zahlungen (30 Tage)",  // de
        "Paiements (30 jours)",  // fr
        "भुगतान (30 दिन)",  // hi
        "المدفوعات (30 يومًا)",  // ar
        "Платежи (30 дней)"}},  // ru
    {"dash.card.subscribers_today", {
        "Subscribers today",  // en
        "오늘 구독자",  // ko
        "ผู้สมัครวันนี้",  // th
        "今日の購読者",  // ja
        "今日订阅者",  // zh
        "今日訂閱者",  // zh-hant
        "Người đăng ký hôm nay",  // vi
        "Pelanggan hari ini",  // id
        "Suscriptores de hoy",  // es
        "Assinantes hoje",  // pt
        "Abonnenten heute",  // de
        "Abonnés aujourd’hui",  // fr
        "आज के सदस्य",  // hi
        "مشتركو اليوم",  // ar
        "Подписчики сегодня"}},  // ru
    {"dash.setup.step1", {
        "Open {p} in the project folder",  // en
        "프로젝트 폴더의 {p} 열기",  // ko
        "เปิด {p} ในโฟลเดอร์โปรเจกต์",  // th
        "プロジェクトフォルダーの {p} を開く",  // ja
        "打开项目文件夹中的 {p}",  // zh
        "開啟專案資料夾中的 {p}",  // zh-hant
        "Mở {p} trong thư mục dự án",  // vi
        "Buka {p} di folder proyek",  // id
        "Abre {p} en la carpeta del proyecto",  // es
        "Abra {p} na pasta do projeto",  // pt
        "{p} im Projektordner öffnen",  // de
        "Ouvrez {p} dans le dossier du projet",  // fr
        "प्रोजेक्ट फ़ोल्डर में {p} खोलें",  // hi
        "افتح {p} في مجلد المشروع",  // ar
        "Откройте {p} в папке проекта"}},  // ru
    {"dash.setup.step2", {
        "Uncomment (#) the {p} block",  // en
        "{p} 블록의 주석(#) 풀기",  // ko
        "ยกเลิกคอมเมนต์ (#) ของบล็อก {p}",  // th
        "{p} ブロックのコメント（#）を外す",  // ja
        "取消 {p} 块的注释（#）",  // zh
        "取消 {p} 區塊的註解（#）",  // zh-hant
        "Bỏ chú thích (#) của khối {p}",  // vi
        "Hapus komentar (#) blok {p}",  // id
        "Quita el comentario (#) del bloque {p}",  // es
        "Remova o comentário (#) do bloco {p}",  // pt
        "Kommentarzeichen (#) im Block {p} entfernen",  // de
        "Décommentez (#) le bloc {p}",  // fr
        "{p} ब्लॉक की टिप्पणी (#) हटाएँ",  // hi
        "أزل التعليق (#) عن الكتلة {p}",  // ar
        "Раскомментируйте (#) блок {p}"}},  // ru
    {"dash.setup.step3", {
        "Fill in {p} and {t} (your admin token)",  // en
        "{p} 과 {t}(내 관리자 토큰) 채우기",  // ko
        "กรอก {p} และ {t} (โทเค็นผู้ดูแลของคุณ)",  // th
        "{p} と {t}（自分の管理者トークン）を記入",  // ja
        "填写 {p} 和 {t}（你的管理员令牌）",  // zh
        "填寫 {p} 與 {t}（你的管理員權杖）",  // zh-hant
        "Điền {p} và {t} (token quản trị của bạn)",  // vi
        "Isi {p} dan {t} (token admin Anda)",  // id
        "Rellena {p} y {t} (tu token de administrador)",  // es
        "Preencha {p} e {t} (seu token de administrador)",  // pt
        "{p} und {t} (dein Admin-Token) eintragen",  // de
        "Renseignez {p} et {t} (votre jeton administrateur)",  // fr
        "{p} और {t} (आपका एडमिन टोकन) भरें",  // hi
        "املأ {p} و{t} (رمز المسؤول الخاص بك)",  // ar
        "Заполните {p} и {t} (ваш токен администратора)"}},  // ru
    {"dash.setup.step4", {
        "Save and it turns on by itself — revenue, subscription and user cards appear",  // en
        "저장하면 자동으로 켜져요 — 매출·구독·유저 카드가 떠요",  // ko
        "บันทึกแล้วจะเปิดเอง — การ์ดรายได้ การสมัคร และผู้ใช้จะแสดงขึ้น",  // th
        "保存すると自動で有効になり、売上・購読・ユーザーのカードが表示されます",  // ja
        "保存后自动启用 — 显示收入、订阅和用户卡片",  // zh
        "儲存後自動啟用 — 顯示營收、訂閱與使用者卡片",  // zh-hant
        "Lưu là tự bật — thẻ doanh thu, đăng ký và người dùng sẽ hiện",  // vi
        "Simpan dan otomatis aktif — kartu pendapatan, langganan, dan pengguna muncul",  // id
        "Guarda y se activa solo: aparecen las tarjetas de ingresos, suscripciones y usuarios",  // es
        "Salve e ele liga sozinho — aparecem os cartões de receita, assinaturas e usuários",  // pt
        "Speichern, und es schaltet sich ein — Karten für Umsatz, Abos und Nutzer erscheinen",  // de
        "Enregistrez et il s’active — les cartes revenus, abonnements et utilisateurs s’affichent",  // fr
        "सहेजें, यह अपने आप चालू होगा — राजस्व, सदस्यता और उपयोगकर्ता कार्ड दिखेंगे",  // hi
        "احفظ ليعمل تلقائيًا — تظهر بطاقات الإيرادات والاشتراكات والمستخدمين",  // ar
        "Сохраните — и всё включится само: появятся карточки выручки, подписок и пользователей"}},  // ru
    {"dash.setup.note", {
        "See the project's operating figures live in this panel. Secrets go only in .local.toml (never committed).",  // en
        "프로젝트 운영 지표를 이 패널에서 라이브로 봐요. 시크릿은 .local.toml 에만(커밋 안 됨).",  // ko
        "ดูตัวชี้วัดการดำเนินงานของโปรเจกต์แบบสดในแผงนี้ ความลับเก็บไว้ใน .local.toml เท่านั้น (ไม่ถูกคอมมิต)",  // th
        "プロジェクトの運用指標をこのパネルでライブ表示します。シークレットは .local.toml のみに（コミットされません）。",  // ja
        "在此面板实时查看项目运营指标。密钥只放在 .local.toml（不会提交）。",  // zh
        "在此面板即時查看專案營運指標。機密只放在 .local.toml（不會提交）。",  // zh-hant
        "Xem trực tiếp số liệu vận hành của dự án trong bảng này. Bí mật chỉ để trong .local.toml (không commit).",  // vi
        "Lihat metrik operasional proyek secara langsung di panel ini. Rahasia hanya di .local.toml (tidak di-commit).",  // id
        "Mira en vivo las métricas del proyecto en este panel. Los secretos solo en .local.toml (nunca se suben).",  // es
        "Veja ao vivo as métricas do projeto neste painel. Segredos só no .local.toml (nunca commitado).",  // pt
        "Die Betriebszahlen des Projekts live in diesem Bereich. Geheimnisse nur in .local.toml (nie committet).",  // de
        "Suivez en direct les indicateurs du projet dans ce panneau. Les secrets restent dans .local.toml (jamais commités).",  // fr
        "इस पैनल में प्रोजेक्ट के संचालन आँकड़े लाइव देखें। सीक्रेट केवल .local.toml में (कमिट नहीं होते)।",  // hi
        "شاهد مؤشرات تشغيل المشروع مباشرةً في هذه اللوحة. الأسرار في .local.toml فقط (لا تُودَع).",  // ar
        "Показатели проекта в реальном времени на этой панели. Секреты — только в .local.toml (не коммитятся)."}},  // ru
    {"dash.refresh", {
        "↻ Refresh",  // en
        "↻ 새로고침",  // ko
        "↻ รีเฟรช",  // th
        "↻ 更新",  // ja
        "↻ 刷新",  // zh
        "↻ 重新整理",  // zh-hant
        "↻ Làm mới",  // vi
        "↻ Muat ulang",  // id
        "↻ Actualizar",  // es
        "↻ Atualizar",  // pt
        "↻ Aktualisieren",  // de
        "↻ Actualiser",  // fr
        "↻ रीफ़्रेश",  // hi
        "↻ تحديث",  // ar
        "↻ Обновить"}},  // ru
    {"dash.web_edit", {
        "Edit on the web",  // en
        "웹 편집",  // ko
        "แก้ไขบนเว็บ",  // th
        "Web で編集",  // ja
        "在网页编辑",  // zh
        "在網頁編輯",  // zh-hant
        "Sửa trên web",  // vi
        "Edit di web",  // id
        "Editar en la web",  // es
        "Editar na web",  // pt
        "Im Web bearbeiten",  // de
        "Modifier sur le web",  // fr
        "वेब पर संपादित करें",  // hi
        "تحرير على الويب",  // ar
        "Изменить в вебе"}},  // ru
    {"dash.loading", {
        "Loading…",  // en
        "불러오는 중…",  // ko
        "กำลังโหลด…",  // th
        "読み込み中…",  // ja
        "加载中…",  // zh
        "載入中…",  // zh-hant
        "Đang tải…",  // vi
        "Memuat…",  // id
        "Cargando…",  // es
        "Carregando…",  // pt
        "Wird geladen…",  // de
        "Chargement…",  // fr
        "लोड हो रहा है…",  // hi
        "جارٍ التحميل…",  // ar
        "Загрузка…"}},  // ru
    {"dash.ready", {
        "Dashboard ready — loading shortly.",  // en
        "대시보드 준비됨 — 곧 불러옵니다.",  // ko
        "แดชบอร์ดพร้อมแล้ว — กำลังจะโหลด",  // th
        "ダッシュボード準備完了 — まもなく読み込みます。",  // ja
        "仪表板已就绪 — 即将加载。",  // zh
        "儀表板已就緒 — 即將載入。",  // zh-hant
        "Bảng điều khiển đã sẵn sàng — sắp tải.",  // vi
        "Dasbor siap — segera dimuat.",  // id
        "Panel listo: se cargará en breve.",  // es
        "Painel pronto — carregando em instantes.",  // pt
        "Dashboard bereit — wird gleich geladen.",  // de
        "Tableau de bord prêt — chargement imminent.",  // fr
        "डैशबोर्ड तैयार — जल्द लोड होगा।",  // hi
        "لوحة المعلومات جاهزة — سيتم التحميل قريبًا.",  // ar
        "Панель готова — скоро загрузится."}},  // ru
    {"dash.no_data", {
        "No data",  // en
        "데이터 없음",  // ko
        "ไม่มีข้อมูล",  // th
        "データなし",  // ja
        "无数据",  // zh
        "無資料",  // zh-hant
        "Không có dữ liệu",  // vi
        "Tidak ada data",  // id
        "Sin datos",  // es
        "Sem dados",  // pt
        "Keine Daten",  // de
        "Aucune donnée",  // fr
        "कोई डेटा नहीं",  // hi
        "لا توجد بيانات",  // ar
        "Нет данных"}},  // ru
    {"dash.updating", {
        "Updating…",  // en
        "갱신 중…",  // ko
        "กำลังอัปเดต…",  // th
        "更新中…",  // ja
        "更新中…",  // zh
        "更新中…",  // zh-hant
        "Đang cập nhật…",  // vi
        "Memperbarui…",  // id
        "Actualizando…",  // es
        "Atualizando…",  // pt
        "Wird aktualisiert…",  // de
        "Mise à jour…",  // fr
        "अपडेट हो रहा है…",  // hi
        "جارٍ التحديث…",  // ar
        "Обновление…"}},  // ru
    {"gateway.auth_expired", {
        "Sign-in expired — please sign in again ({v})",  // en
        "인증 만료 — 다시 로그인하세요 ({v})",  // ko
        "การยืนยันตัวตนหมดอายุ — โปรดลงชื่อเข้าใช้อีกครั้ง ({v})",  // th
        "認証の期限切れ — もう一度ログインしてください（{v}）",  // ja
        "认证已过期 — 请重新登录（{v}）",  // zh
        "驗證已過期 — 請重新登入（{v}）",  // zh-hant
        "Xác thực đã hết hạn — vui lòng đăng nhập lại ({v})",  // vi
        "Autentikasi kedaluwarsa — silakan masuk lagi ({v})",  // id
        "La autenticación caducó: vuelve a iniciar sesión ({v})",  // es
        "A autenticação expirou — faça login novamente ({v})",  // pt
        "Anmeldung abgelaufen — bitte erneut anmelden ({v})",  // de
        "Authentification expirée — reconnectez-vous ({v})",  // fr
        "प्रमाणीकरण समाप्त — कृपया फिर से साइन इन करें ({v})",  // hi
        "انتهت صلاحية المصادقة — يُرجى تسجيل الدخول مجددًا ({v})",  // ar
        "Срок входа истёк — войдите снова ({v})"}},  // ru
    {"gateway.error_status", {
        "Gateway error {n}: {v}",  // en
        "게이트웨이 오류 {n}: {v}",  // ko
        "ข้อผิดพลาดเกตเวย์ {n}: {v}",  // th
        "ゲートウェイエラー {n}: {v}",  // ja
        "网关错误 {n}：{v}",  // zh
        "閘道錯誤 {n}：{v}",  // zh-hant
        "Lỗi cổng {n}: {v}",  // vi
        "Kesalahan gateway {n}: {v}",  // id
        "Error de la pasarela {n}: {v}",  // es
        "Erro do gateway {n}: {v}",  // pt
        "Gateway-Fehler {n}: {v}",  // de
        "Erreur de passerelle {n} : {v}",  // fr
        "गेटवे त्रुटि {n}: {v}",  // hi
        "خطأ في البوابة {n}: {v}",  // ar
        "Ошибка шлюза {n}: {v}"}},  // ru
    {"gateway.stalled", {
        "The vantorel gateway stream stalled for {n} s. Check your internet connection and try again.",  // en
        "vantorel 게이트웨이 스트림이 {n}초 동안 멈췄습니다. 인터넷 연결을 확인하고 다시 시도하세요.",  // ko
        "สตรีมเกตเวย์ vantorel หยุดนิ่งไป {n} วินาที ตรวจสอบการเชื่อมต่ออินเทอร์เน็ตแล้วลองอีกครั้ง",  // th
        "vantorel ゲートウェイのストリームが {n} 秒間止まりました。インターネット接続を確認して再試行してください。",  // ja
        "vantorel 网关流停滞了 {n} 秒。请检查网络连接后重试。",  // zh
        "vantorel 閘道串流停滯了 {n} 秒。請檢查網路連線後再試一次。",  // zh-hant
        "Luồng cổng vantorel đã đứng {n} giây. Hãy kiểm tra kết nối internet và thử lại.",  // vi
        "Aliran gateway vantorel macet selama {n} detik. Periksa koneksi internet lalu coba lagi.",  // id
        "El flujo de la pasarela vantorel se detuvo {n} s. Revisa tu conexión a internet y vuelve a intentarlo.",  // es
        "O fluxo do gateway vantorel travou por {n} s. Verifique sua conexão com a internet e tente novamente.",  // pt
        "Der vantorel-Gateway-Stream stand {n} s still. Prüfe deine Internetverbindung und versuche es erneut.",  // de
        "Le flux de la passerelle vantorel s’est figé pendant {n} s. Vérifiez votre connexion internet et réessayez.",  // fr
        "vantorel गेटवे स्ट्रीम {n} सेकंड रुकी रही। इंटरनेट कनेक्शन जाँचें और फिर से प्रयास करें।",  // hi
        "توقف تدفق بوابة vantorel لمدة {n} ث. تحقق من اتصال الإنترنت وأعد المحاولة.",  // ar
        "Поток шлюза vantorel простаивал {n} с. Проверьте подключение к интернету и повторите попытку."}},  // ru
    {"gateway.corrupt", {
        "The vantorel gateway stream is damaged (chunk decode failed, near line {n}). Check your network connection and try again.",  // en
        "vantorel 게이트웨이 스트림이 손상됐습니다(chunk decode 실패, {n}번째 라인 근처). 네트워크 연결을 확인하고 다시 시도하세요.",  // ko
        "สตรีมเกตเวย์ vantorel เสียหาย (chunk decode ล้มเหลว ใกล้บรรทัดที่ {n}) ตรวจสอบการเชื่อมต่อเครือข่ายแล้วลองอีกครั้ง",  // th
        "vantorel ゲートウェイのストリームが壊れています（chunk decode 失敗、{n} 行目付近）。ネットワーク接続を確認して再試行してください。",  // ja
        "vantorel 网关流已损坏（chunk decode 失败，约第 {n} 行）。请检查网络连接后重试。",  // zh
        "vantorel 閘道串流已損壞（chunk decode 失敗，約第 {n} 行）。請檢查網路連線後再試一次。",  // zh-hant
        "Luồng cổng vantorel bị hỏng (chunk decode thất bại, gần dòng {n}). Hãy kiểm tra kết nối mạng và thử lại.",  // vi
        "Aliran gateway vantorel rusak (chunk decode gagal, dekat baris {n}). Periksa koneksi jaringan lalu coba lagi.",  // id
        "El flujo de la pasarela vantorel está dañado (falló chunk decode, cerca de la línea {n}). Revisa tu conexión de red y vuelve a intentarlo.",  // es
        "O fluxo do gateway vantorel está danificado (falha no chunk decode, perto da linha {n}). Verifique sua conexão de rede e tente novamente.",  // pt
        "Der vantorel-Gateway-Stream ist beschädigt (chunk decode fehlgeschlagen, nahe Zeile {n}). Prüfe deine Netzwerkverbindung und versuche es erneut.",  // de
        "Le flux de la passerelle vantorel est endommagé (échec du chunk decode, vers la ligne {n}). Vérifiez votre connexion réseau et réessayez.",  // fr
        "vantorel गेटवे स्ट्रीम क्षतिग्रस्त है (chunk decode विफल, पंक्ति {n} के पास)। नेटवर्क कनेक्शन जाँचें और फिर से प्रयास करें।",  // hi
        "تدفق بوابة vantorel تالف (فشل chunk decode، قرب السطر {n}). تحقق من اتصال الشبكة وأعد المحاولة.",  // ar
        "Поток шлюза vantorel повреждён (сбой chunk decode, около строки {n}). Проверьте сетевое подключение и повторите попытку."}},  // ru
    {"gateway.dropped_kind", {
        "The connection to the vantorel server was lost ({v}, near line {n}). Check your network connection and try again.",  // en
        "vantorel 서버와의 연결이 끊겼습니다({v}, {n}번째 라인 근처). 네트워크 연결을 확인하고 다시 시도하세요.",  // ko
        "การเชื่อมต่อกับเซิร์ฟเวอร์ vantorel ขาดหาย ({v} ใกล้บรรทัดที่ {n}) ตรวจสอบการเชื่อมต่อเครือข่ายแล้วลองอีกครั้ง",  // th
        "vantorel サーバーとの接続が切れました（{v}、{n} 行目付近）。ネットワーク接続を確認して再試行してください。",  // ja
        "与 vantorel 服务器的连接已断开（{v}，约第 {n} 行）。请检查网络连接后重试。",  // zh
        "與 vantorel 伺服器的連線已中斷（{v}，約第 {n} 行）。請檢查網路連線後再試一次。",  // zh-hant
        "Mất kết nối với máy chủ vantorel ({v}, gần dòng {n}). Hãy kiểm tra kết nối mạng và thử lại.",  // vi
        "Koneksi ke server vantorel terputus ({v}, dekat baris {n}). Periksa koneksi jaringan lalu coba lagi.",  // id
        "Se perdió la conexión con el servidor vantorel ({v}, cerca de la línea {n}). Revisa tu conexión de red y vuelve a intentarlo.",  // es
        "A conexão com o servidor vantorel caiu ({v}, perto da linha {n}). Verifique sua conexão de rede e tente novamente.",  // pt
        "Die Verbindung zum vantorel-Server ist abgebrochen ({v}, nahe Zeile {n}). Prüfe deine Netzwerkverbindung und versuche es erneut.",  // de
        "La connexion au serveur vantorel a été perdue ({v}, vers la ligne {n}). Vérifiez votre connexion réseau et réessayez.",  // fr
        "vantorel सर्वर से कनेक्शन टूट गया ({v}, पंक्ति {n} के पास)। नेटवर्क कनेक्शन जाँचें और फिर से प्रयास करें।",  // hi
        "انقطع الاتصال بخادم vantorel ({v}، قرب السطر {n}). تحقق من اتصال الشبكة وأعد المحاولة.",  // ar
        "Соединение с сервером vantorel прервано ({v}, около строки {n}). Проверьте сетевое подключение и повторите попытку."}},  // ru
    {"gateway.dropped", {
        "The connection to the vantorel server was lost (near line {n}). Check your network connection and try again.",  // en
        "vantorel 서버와의 연결이 끊겼습니다({n}번째 라인 근처). 네트워크 연결을 확인하고 다시 시도하세요.",  // ko
        "การเชื่อมต่อกับเซิร์ฟเวอร์ vantorel ขาดหาย (ใกล้บรรทัดที่ {n}) ตรวจสอบการเชื่อมต่อเครือข่ายแล้วลองอีกครั้ง",  // th
        "vantorel サーバーとの接続が切れました（{n} 行目付近）。ネットワーク接続を確認して再試行してください。",  // ja
        "与 vantorel 服务器的连接已断开（约第 {n} 行）。请检查网络连接后重试。",  // zh
        "與 vantorel 伺服器的連線已中斷（約第 {n} 行）。請檢查網路連線後再試一次。",  // zh-hant
        "Mất kết nối với máy chủ vantorel (gần dòng {n}). Hãy kiểm tra kết nối mạng và thử lại.",  // vi
        "Koneksi ke server vantorel terputus (dekat baris {n}). Periksa koneksi jaringan lalu coba lagi.",  // id
        "Se perdió la conexión con el servidor vantorel (cerca de la línea {n}). Revisa tu conexión de red y vuelve a intentarlo.",  // es
        "A conexão com o servidor vantorel caiu (perto da linha {n}). Verifique sua conexão de rede e tente novamente.",  // pt
        "Die Verbindung zum vantorel-Server ist abgebrochen (nahe Zeile {n}). Prüfe deine Netzwerkverbindung und versuche es erneut.",  // de
        "La connexion au serveur vantorel a été perdue (vers la ligne {n}). Vérifiez votre connexion réseau et réessayez.",  // fr
        "vantorel सर्वर से कनेक्शन टूट गया (पंक्ति {n} के पास)। नेटवर्क कनेक्शन जाँचें और फिर से प्रयास करें।",  // hi
        "انقطع الاتصال بخادم vantorel (قرب السطر {n}). تحقق من اتصال الشبكة وأعد المحاولة.",  // ar
        "Соединение с сервером vantorel прервано (около строки {n}). Проверьте сетевое подключение и повторите попытку."}},  // ru
    {"gateway.read_failed", {
        "Couldn't read an SSE line (near line {n}, kind={v}): {t}",  // en
        "SSE 라인 읽기 실패({n}번째 라인 근처, kind={v}): {t}",  // ko
        "อ่านบรรทัด SSE ไม่สำเร็จ (ใกล้บรรทัดที่ {n}, kind={v}): {t}",  // th
        "SSE 行の読み取りに失敗（{n} 行目付近、kind={v}）: {t}",  // ja
        "读取 SSE 行失败（约第 {n} 行，kind={v}）：{t}",  // zh
        "讀取 SSE 行失敗（約第 {n} 行，kind={v}）：{t}",  // zh-hant
        "Không đọc được dòng SSE (gần dòng {n}, kind={v}): {t}",  // vi
        "Gagal membaca baris SSE (dekat baris {n}, kind={v}): {t}",  // id
        "No se pudo leer una línea SSE (cerca de la línea {n}, kind={v}): {t}",  // es
        "Falha ao ler uma linha SSE (perto da linha {n}, kind={v}): {t}",  // pt
        "SSE-Zeile nicht lesbar (nahe Zeile {n}, kind={v}): {t}",  // de
        "Échec de lecture d’une ligne SSE (vers la ligne {n}, kind={v}) : {t}",  // fr
        "SSE पंक्ति पढ़ी नहीं जा सकी (पंक्ति {n} के पास, kind={v}): {t}",  // hi
        "تعذّرت قراءة سطر SSE (قرب السطر {n}، kind={v}): {t}",  // ar
        "Не удалось прочитать строку SSE (около строки {n}, kind={v}): {t}"}},  // ru
    {"gateway.unsafe_base", {
        "The vantorel gateway address isn't safe, so no request was sent (only https addresses are allowed): {v}",  // en
        "vantorel 게이트웨이 주소가 안전하지 않아 요청을 보내지 않았습니다(https 주소만 허용): {v}",  // ko
        "ที่อยู่เกตเวย์ vantorel ไม่ปลอดภัยจึงไม่ได้ส่งคำขอ (อนุญาตเฉพาะที่อยู่ https): {v}",  // th
        "vantorel ゲートウェイのアドレスが安全でないためリクエストを送信しませんでした（https アドレスのみ許可）: {v}",  // ja
        "vantorel 网关地址不安全，未发送请求（仅允许 https 地址）：{v}",  // zh
        "vantorel 閘道位址不安全，未傳送請求（僅允許 https 位址）：{v}",  // zh-hant
        "Địa chỉ cổng vantorel không an toàn nên không gửi yêu cầu (chỉ cho phép địa chỉ https): {v}",  // vi
        "Alamat gateway vantorel tidak aman, permintaan tidak dikirim (hanya alamat https yang diizinkan): {v}",  // id
        "La dirección de la pasarela vantorel no es segura y no se envió la solicitud (solo se permiten direcciones https): {v}",  // es
        "O endereço do gateway vantorel não é seguro, então a solicitação não foi enviada (apenas endereços https): {v}",  // pt
        "Die vantorel-Gateway-Adresse ist nicht sicher, daher wurde nichts gesendet (nur https-Adressen erlaubt): {v}",  // de
        "L’adresse de la passerelle vantorel n’est pas sûre : aucune requête envoyée (adresses https uniquement) : {v}",  // fr
        "vantorel गेटवे पता सुरक्षित नहीं है, इसलिए अनुरोध नहीं भेजा गया (केवल https पते मान्य): {v}",  // hi
        "عنوان بوابة vantorel غير آمن فلم يُرسل الطلب (يُسمح بعناوين https فقط): {v}",  // ar
        "Адрес шлюза vantorel небезопасен, запрос не отправлен (разрешены только адреса https): {v}"}},  // ru
    {"gateway.connect_failed", {
        "Couldn't connect to the vantorel gateway: {v}",  // en
        "vantorel 게이트웨이 연결 실패: {v}",  // ko
        "เชื่อมต่อเกตเวย์ vantorel ไม่สำเร็จ: {v}",  // th
        "vantorel ゲートウェイに接続できません: {v}",  // ja
        "无法连接 vantorel 网关：{v}",  // zh
        "無法連線至 vantorel 閘道：{v}",  // zh-hant
        "Không kết nối được cổng vantorel: {v}",  // vi
        "Gagal terhubung ke gateway vantorel: {v}",  // id
        "No se pudo conectar con la pasarela vantorel: {v}",  // es
        "Não foi possível conectar ao gateway vantorel: {v}",  // pt
        "Keine Verbindung zum vantorel-Gateway: {v}",  // de
        "Impossible de se connecter à la passerelle vantorel : {v}",  // fr
        "vantorel गेटवे से कनेक्ट नहीं हो सका: {v}",  // hi
        "تعذّر الاتصال ببوابة vantorel: {v}",  // ar
        "Не удалось подключиться к шлюзу vantorel: {v}"}},  // ru
    {"gateway.stream_error", {
        "The vantorel gateway reported an error mid-answer: {v}",  // en
        "vantorel 게이트웨이가 응답 도중 오류를 보냈습니다: {v}",  // ko
        "เกตเวย์ vantorel แจ้งข้อผิดพลาดระหว่างการตอบ: {v}",  // th
        "vantorel ゲートウェイが応答の途中でエラーを返しました: {v}",  // ja
        "vantorel 网关在回答途中报告了错误：{v}",  // zh
        "vantorel 閘道在回答途中回報了錯誤：{v}",  // zh-hant
        "Cổng vantorel báo lỗi giữa chừng câu trả lời: {v}",  // vi
        "Gateway vantorel melaporkan kesalahan di tengah jawaban: {v}",  // id
        "La pasarela vantorel informó de un error a mitad de la respuesta: {v}",  // es
        "O gateway vantorel relatou um erro no meio da resposta: {v}",  // pt
        "Das vantorel-Gateway meldete mitten in der Antwort einen Fehler: {v}",  // de
        "La passerelle vantorel a signalé une erreur en pleine réponse : {v}",  // fr
        "vantorel गेटवे ने उत्तर के बीच में त्रुटि बताई: {v}",  // hi
        "أبلغت بوابة vantorel عن خطأ في منتصف الإجابة: {v}",  // ar
        "Шлюз vantorel сообщил об ошибке посреди ответа: {v}"}},  // ru
    {"gateway.no_events", {
        "The vantorel gateway answered without a single event ({v}, beginning \"{t}\")",  // en
        "vantorel 게이트웨이가 이벤트 하나 없이 응답했습니다({v}, 시작: \"{t}\")",  // ko
        "เกตเวย์ vantorel ตอบกลับโดยไม่มีเหตุการณ์เลย ({v}, เริ่มด้วย \"{t}\")",  // th
        "vantorel ゲートウェイがイベントを一つも返さずに応答しました ({v}、先頭: \"{t}\")",  // ja
        "vantorel 网关的回答中没有任何事件（{v}，开头：\"{t}\"）",  // zh
        "vantorel 閘道的回答中沒有任何事件（{v}，開頭：\"{t}\"）",  // zh-hant
        "Cổng vantorel trả lời mà không có sự kiện nào ({v}, bắt đầu bằng \"{t}\")",  // vi
        "Gateway vantorel menjawab tanpa satu peristiwa pun ({v}, diawali \"{t}\")",  // id
        "La pasarela vantorel respondió sin ningún evento ({v}, empieza por \"{t}\")",  // es
        "O gateway vantorel respondeu sem nenhum evento ({v}, começando por \"{t}\")",  // pt
        "Das vantorel-Gateway antwortete ohne ein einziges Ereignis ({v}, beginnt mit \"{t}\")",  // de
        "La passerelle vantorel a répondu sans aucun événement ({v}, début : \"{t}\")",  // fr
        "vantorel गेटवे ने बिना किसी इवेंट के उत्तर दिया ({v}, शुरुआत: \"{t}\")",  // hi
        "أجابت بوابة vantorel دون أي حدث ({v}، البداية: \"{t}\")",  // ar
        "Шлюз vantorel ответил без единого события ({v}, начало: \"{t}\")"}},  // ru
    {"turn.cut_off", {
        "⚠ The answer was cut off",  // en
        "⚠ 답변이 중간에 끊겼습니다",  // ko
        "⚠ คำตอบถูกตัดกลางคัน",  // th
        "⚠ 回答が途中で途切れました",  // ja
        "⚠ 回答在中途被截断",  // zh
        "⚠ 回答在中途被截斷",  // zh-hant
        "⚠ Câu trả lời bị cắt ngang",  // vi
        "⚠ Jawaban terpotong",  // id
        "⚠ La respuesta se cortó",  // es
        "⚠ A resposta foi cortada",  // pt
        "⚠ Die Antwort wurde abgeschnitten",  // de
        "⚠ La réponse a été coupée",  // fr
        "⚠ उत्तर बीच में कट गया",  // hi
        "⚠ انقطعت الإجابة",  // ar
        "⚠ Ответ оборвался"}},  // ru
    {"turn.timed_out", {
        "⚠ The answer did not finish in time, so it ends here",  // en
        "⚠ 답변이 제시간에 끝나지 않아 여기서 멈췄습니다",  // ko
        "⚠ คำตอบไม่เสร็จภายในเวลาที่กำหนด จึงจบลงตรงนี้",  // th
        "⚠ 回答が時間内に終わらなかったため、ここで終了しました",  // ja
        "⚠ 回答未能按时完成，到此结束",  // zh
        "⚠ 回答未能按時完成，到此結束",  // zh-hant
        "⚠ Câu trả lời không xong kịp thời gian nên dừng tại đây",  // vi
        "⚠ Jawaban tidak selesai tepat waktu, jadi berhenti di sini",  // id
        "⚠ La respuesta no terminó a tiempo, así que acaba aquí",  // es
        "⚠ A resposta não terminou a tempo, por isso termina aqui",  // pt
        "⚠ Die Antwort wurde nicht rechtzeitig fertig und endet hier",  // de
        "⚠ La réponse ne s'est pas terminée à temps, elle s'arrête ici",  // fr
        "⚠ उत्तर समय पर पूरा नहीं हुआ, इसलिए यहीं समाप्त हुआ",  // hi
        "⚠ لم تكتمل الإجابة في الوقت المحدد، لذا تنتهي هنا",  // ar
        "⚠ Ответ не завершился вовремя, поэтому он обрывается здесь"}},  // ru
    {"tool.arguments_unreadable", {
        "⚠ arguments were not valid JSON",  // en
        "⚠ 인자가 올바른 JSON이 아님",  // ko
        "⚠ อาร์กิวเมนต์ไม่ใช่ JSON ที่ถูกต้อง",  // th
        "⚠ 引数が正しい JSON ではありません",  // ja
        "⚠ 参数不是有效的 JSON",  // zh
        "⚠ 參數不是有效的 JSON",  // zh-hant
        "⚠ đối số không phải JSON hợp lệ",  // vi
        "⚠ argumen bukan JSON yang valid",  // id
        "⚠ los argumentos no eran JSON válido",  // es
        "⚠ os argumentos não eram JSON válido",  // pt
        "⚠ die Argumente waren kein gültiges JSON",  // de
        "⚠ les arguments n’étaient pas du JSON valide",  // fr
        "⚠ आर्ग्युमेंट मान्य JSON नहीं थे",  // hi
        "⚠ الوسائط ليست JSON صالحًا",  // ar
        "⚠ аргументы не были корректным JSON"}},  // ru
    {"tool.unknown", {
        "⚠ no such tool",  // en
        "⚠ 알 수 없는 툴",  // ko
        "⚠ ไม่มีเครื่องมือนี้",  // th
        "⚠ そのツールはありません",  // ja
        "⚠ 没有此工具",  // zh
        "⚠ 沒有此工具",  // zh-hant
        "⚠ không có công cụ này",  // vi
        "⚠ alat ini tidak ada",  // id
        "⚠ esa herramienta no existe",  // es
        "⚠ essa ferramenta não existe",  // pt
        "⚠ dieses Werkzeug gibt es nicht",  // de
        "⚠ cet outil n’existe pas",  // fr
        "⚠ ऐसा कोई टूल नहीं है",  // hi
        "⚠ لا توجد أداة بهذا الاسم",  // ar
        "⚠ такого инструмента нет"}},  // ru
    {"turn.mcp_flooded", {
        "⚠ MCP server {v} was stopped: it sent far more messages than any server needs to.",  // en
        "⚠ MCP 서버 {v}를 중지했습니다 — 필요 이상으로 메시지를 쏟아냈습니다.",  // ko
        "⚠ หยุดเซิร์ฟเวอร์ MCP {v} แล้ว: ส่งข้อความมากเกินกว่าที่เซิร์ฟเวอร์ใดจำเป็นต้องส่ง",  // th
        "⚠ MCP サーバー {v} を停止しました: 必要をはるかに超えるメッセージを送ってきました。",  // ja
        "⚠ 已停止 MCP 服务器 {v}：它发送的消息远超任何服务器所需。",  // zh
        "⚠ 已停止 MCP 伺服器 {v}：它傳送的訊息遠超任何伺服器所需。",  // zh-hant
        "⚠ Đã dừng máy chủ MCP {v}: nó gửi quá nhiều tin nhắn so với mức cần thiết.",  // vi
        "⚠ Server MCP {v} dihentikan: server itu mengirim jauh lebih banyak pesan daripada yang diperlukan.",  // id
        "⚠ Se detuvo el servidor MCP {v}: enviaba muchos más mensajes de los que ningún servidor necesita.",  // es
        "⚠ O servidor MCP {v} foi parado: enviava muito mais mensagens do que qualquer servidor precisa.",  // pt
        "⚠ MCP-Server {v} wurde gestoppt: Er sendete weit mehr Nachrichten, als ein Server je braucht.",  // de
        "⚠ Le serveur MCP {v} a été arrêté : il envoyait bien plus de messages qu’aucun serveur n’en a besoin.",  // fr
        "⚠ MCP सर्वर {v} रोक दिया गया: वह ज़रूरत से कहीं ज़्यादा संदेश भेज रहा था।",  // hi
        "⚠ أُوقف خادم MCP {v}: كان يرسل رسائل أكثر بكثير مما يحتاجه أي خادم.",  // ar
        "⚠ Сервер MCP {v} остановлен: он присылал намного больше сообщений, чем нужно любому серверу."}},  // ru
    {"turn.mcp_start_failed", {
        "⚠ MCP server {v} did not start, so this turn goes on without its tools.",  // en
        "⚠ MCP 서버 {v}가 시작되지 않아 그 도구 없이 진행합니다.",  // ko
        "⚠ เซิร์ฟเวอร์ MCP {v} ไม่เริ่มทำงาน รอบนี้จึงดำเนินต่อโดยไม่มีเครื่องมือของมัน",  // th
        "⚠ MCP サーバー {v} が起動しなかったため、そのツールなしで続けます。",  // ja
        "⚠ MCP 服务器 {v} 未能启动，本轮将在没有其工具的情况下继续。",  // zh
        "⚠ MCP 伺服器 {v} 未能啟動，本輪將在沒有其工具的情況下繼續。",  // zh-hant
        "⚠ Máy chủ MCP {v} không khởi động được, lượt này tiếp tục mà không có công cụ của nó.",  // vi
        "⚠ Server MCP {v} tidak berjalan, jadi giliran ini berlanjut tanpa alatnya.",  // id
        "⚠ El servidor MCP {v} no se inició, así que este turno sigue sin sus herramientas.",  // es
        "⚠ O servidor MCP {v} não iniciou, então esta vez continua sem as ferramentas dele.",  // pt
        "⚠ MCP-Server {v} ist nicht gestartet; dieser Durchgang geht ohne seine Werkzeuge weiter.",  // de
        "⚠ Le serveur MCP {v} n’a pas démarré : ce tour continue sans ses outils.",  // fr
        "⚠ MCP सर्वर {v} शुरू नहीं हुआ, इसलिए यह बारी उसके टूल के बिना आगे बढ़ती है।",  // hi
        "⚠ لم يبدأ خادم MCP {v}، لذا يستمر هذا الدور دون أدواته.",  // ar
        "⚠ Сервер MCP {v} не запустился, поэтому этот ход продолжается без его инструментов."}},  // ru
    {"timeline.cut_marker", {
        "⟦…beginning left out — the output was too long and was cut to keep things fast⟧",  // en
        "⟦…앞부분 생략 — 출력이 너무 길어 성능을 위해 잘림⟧",  // ko
        "⟦…ละส่วนต้น — เอาต์พุตยาวเกินไปจึงถูกตัดเพื่อประสิทธิภาพ⟧",  // th
        "⟦…前半を省略 — 出力が長すぎるためパフォーマンスのために切り詰めました⟧",  // ja
        "⟦…已省略开头 — 输出过长，为保证性能已截断⟧",  // zh
        "⟦…已省略開頭 — 輸出過長，為確保效能已截斷⟧",  // zh-hant
        "⟦…đã lược phần đầu — đầu ra quá dài nên đã bị cắt để giữ hiệu năng⟧",  // vi
        "⟦…bagian awal dihilangkan — keluaran terlalu panjang dan dipotong demi kinerja⟧",  // id
        "⟦…se omitió el principio: la salida era demasiado larga y se recortó por rendimiento⟧",  // es
        "⟦…início omitido — a saída era longa demais e foi cortada por desempenho⟧",  // pt
        "⟦…Anfang ausgelassen – die Ausgabe war zu lang und wurde der Geschwindigkeit wegen gekürzt⟧",  // de
        "⟦…début omis — la sortie était trop longue et a été coupée pour rester rapide⟧",  // fr
        "⟦…शुरुआती हिस्सा छोड़ा गया — आउटपुट बहुत लंबा था, इसलिए गति के लिए काटा गया⟧",  // hi
        "⟦…حُذفت البداية — كان الناتج طويلًا جدًا فقُصّ حفاظًا على الأداء⟧",  // ar
        "⟦…начало опущено — вывод был слишком длинным и обрезан ради скорости⟧"}},  // ru
    {"perm.dock_from_pane", {
        "Asked by split pane {n} · {v}",  // en
        "분할 창 {n} · {v}의 요청",  // ko
        "คำขอจากบานหน้าต่างแยก {n} · {v}",  // th
        "分割ペイン {n} · {v} からの要求",  // ja
        "来自分屏窗格 {n} · {v} 的请求",  // zh
        "來自分割窗格 {n} · {v} 的請求",  // zh-hant
        "Yêu cầu từ khung chia {n} · {v}",  // vi
        "Permintaan dari panel terpisah {n} · {v}",  // id
        "Lo pide el panel dividido {n} · {v}",  // es
        "Pedido do painel dividido {n} · {v}",  // pt
        "Anfrage aus geteiltem Bereich {n} · {v}",  // de
        "Demandé par le volet {n} · {v}",  // fr
        "विभाजित पैन {n} · {v} का अनुरोध",  // hi
        "طلب من الجزء المقسّم {n} · {v}",  // ar
        "Запрос из разделённой панели {n} · {v}"}},  // ru
    {"kanban.column.todo", {
        "To do",  // en
        "할 일",  // ko
        "สิ่งที่ต้องทำ",  // th
        "やること",  // ja
        "待办",  // zh
        "待辦",  // zh-hant
        "Cần làm",  // vi
        "Akan dikerjakan",  // id
        "Por hacer",  // es
        "A fazer",  // pt
        "Zu erledigen",  // de
        "À faire",  // fr
        "करने को",  // hi
        "للتنفيذ",  // ar
        "К выполнению"}},  // ru
    {"kanban.column.doing", {
        "In progress",  // en
        "진행 중",  // ko
        "กำลังทำ",  // th
        "進行中",  // ja
        "进行中",  // zh
        "進行中",  // zh-hant
        "Đang làm",  // vi
        "Sedang dikerjakan",  // id
        "En curso",  // es
        "Em andamento",  // pt
        "In Arbeit",  // de
        "En cours",  // fr
        "प्रगति में",  // hi
        "قيد التنفيذ",  // ar
        "В работе"}},  // ru
    {"planner.untitled", {
        "(untitled)",  // en
        "(제목 없음)",  // ko
        "(ไม่มีชื่อ)",  // th
        "(無題)",  // ja
        "(无标题)",  // zh
        "(無標題)",  // zh-hant
        "(không có tiêu đề)",  // vi
        "(tanpa judul)",  // id
        "(sin título)",  // es
        "(sem título)",  // pt
        "(ohne Titel)",  // de
        "(sans titre)",  // fr
        "(शीर्षकहीन)",  // hi
        "(بلا عنوان)",  // ar
        "(без названия)"}},  // ru
    {"kanban.column.done", {
        "Done",  // en
        "완료",  // ko
        "เสร็จแล้ว",  // th
        "完了",  // ja
        "已完成",  // zh
        "已完成",  // zh-hant
        "Xong",  // vi
        "Selesai",  // id
        "Hecho",  // es
        "Concluído",  // pt
        "Erledigt",  // de
        "Terminé",  // fr
        "पूर्ण",  // hi
        "تم",  // ar
        "Готово"}},  // ru
    {"turn.stopped", {
        "⏹ Stopped",  // en
        "⏹ 중단됨",  // ko
        "⏹ หยุดแล้ว",  // th
        "⏹ 中断しました",  // ja
        "⏹ 已中断",  // zh
        "⏹ 已中斷",  // zh-hant
        "⏹ Đã dừng",  // vi
        "⏹ Dihentikan",  // id
        "⏹ Detenido",  // es
        "⏹ Interrompido",  // pt
        "⏹ Abgebrochen",  // de
        "⏹ Interrompu",  // fr
        "⏹ रोका गया",  // hi
        "⏹ تم الإيقاف",  // ar
        "⏹ Остановлено"}},  // ru
    {"turn.interrupted", {
        "⚠ Interrupted — the program ended before this answer was finished",  // en
        "⚠ 중단됨 — 답변이 끝나기 전에 프로그램이 종료되었습니다",  // ko
        "⚠ ถูกขัดจังหวะ — โปรแกรมปิดก่อนที่คำตอบนี้จะเสร็จ",  // th
        "⚠ 中断 — この回答が終わる前にプログラムが終了しました",  // ja
        "⚠ 已中断 — 程序在此回答完成前已退出",  // zh
        "⚠ 已中斷 — 程式在此回答完成前已結束",  // zh-hant
        "⚠ Bị gián đoạn — chương trình đã thoát trước khi câu trả lời này hoàn tất",  // vi
        "⚠ Terputus — program berhenti sebelum jawaban ini selesai",  // id
        "⚠ Interrumpido — el programa terminó antes de que esta respuesta acabara",  // es
        "⚠ Interrompido — o programa terminou antes de esta resposta acabar",  // pt
        "⚠ Unterbrochen — das Programm endete, bevor diese Antwort fertig war",  // de
        "⚠ Interrompu — le programme s’est arrêté avant la fin de cette réponse",  // fr
        "⚠ बाधित — यह जवाब पूरा होने से पहले प्रोग्राम बंद हो गया",  // hi
        "⚠ مُقاطَع — انتهى البرنامج قبل اكتمال هذه الإجابة",  // ar
        "⚠ Прервано — программа завершилась до окончания этого ответа"}},  // ru
    {"turn.step_limit", {
        "⚠ Step limit ({n}) reached — the work may be unfinished.",  // en
        "⚠ 최대 스텝({n}) 도달 — 작업이 미완일 수 있습니다.",  // ko
        "⚠ ถึงขีดจำกัดขั้นตอน ({n}) แล้ว — งานอาจยังไม่เสร็จ",  // th
        "⚠ 最大ステップ数（{n}）に達しました — 作業が未完了の可能性があります。",  // ja
        "⚠ 已达到最大步数（{n}）— 任务可能尚未完成。",  // zh
        "⚠ 已達到最大步數（{n}）— 工作可能尚未完成。",  // zh-hant
        "⚠ Đã đạt giới hạn bước ({n}) — công việc có thể chưa xong.",  // vi
        "⚠ Batas langkah ({n}) tercapai — pekerjaan mungkin belum selesai.",  // id
        "⚠ Se alcanzó el límite de pasos ({n}): puede que el trabajo no esté terminado.",  // es
        "⚠ Limite de passos ({n}) atingido — o trabalho pode estar incompleto.",  // pt
        "⚠ Schrittlimit ({n}) erreicht – die Arbeit ist womöglich unvollständig.",  // de
        "⚠ Limite d’étapes ({n}) atteinte — le travail est peut-être inachevé.",  // fr
        "⚠ चरण सीमा ({n}) पूरी हो गई — काम अधूरा हो सकता है।",  // hi
        "⚠ تم بلوغ حد الخطوات ({n}) — قد يكون العمل غير مكتمل.",  // ar
        "⚠ Достигнут лимит шагов ({n}) — работа может быть не завершена."}},  // ru
    {"turn.mcp_waiting", {
        "⏸ The MCP servers of .vantorel/mcp.json wait for your yes, so this turn goes on without them: {v}. Allow or refuse them in the card above the message box (/mcp shows it again).",  // en
        "⏸ .vantorel/mcp.json의 MCP 서버가 허용을 기다리고 있어 이번 턴은 그 서버 없이 진행합니다: {v}. 입력창 위 카드에서 허용하거나 거부하세요(/mcp로 다시 볼 수 있습니다).",  // ko
        "⏸ เซิร์ฟเวอร์ MCP ของ .vantorel/mcp.json รอการอนุญาตจากคุณ รอบนี้จึงดำเนินต่อโดยไม่มีเซิร์ฟเวอร์เหล่านั้น: {v} อนุญาตหรือปฏิเสธได้ที่การ์ดเหนือช่องข้อความ (/mcp แสดงอีกครั้ง)",  // th
        "⏸ .vantorel/mcp.json の MCP サーバーは許可を待っているため、このターンはそれらなしで続けます: {v}。入力欄の上のカードで許可または拒否してください(/mcp で再表示)。",  // ja
        "⏸ .vantorel/mcp.json 中的 MCP 服务器正在等待你的许可，本轮将在没有它们的情况下继续：{v}。请在输入框上方的卡片中允许或拒绝（/mcp 可再次显示）。",  // zh
        "⏸ .vantorel/mcp.json 中的 MCP 伺服器正在等待你的許可，本輪將在沒有它們的情況下繼續：{v}。請在輸入框上方的卡片中允許或拒絕（/mcp 可再次顯示）。",  // zh-hant
        "⏸ Các máy chủ MCP của .vantorel/mcp.json đang chờ bạn cho phép, nên lượt này tiếp tục mà không có chúng: {v}. Hãy cho phép hoặc từ chối trong thẻ phía trên ô nhập (/mcp hiện lại thẻ).",  // vi
        "⏸ Server MCP dari .vantorel/mcp.json menunggu izin Anda, jadi giliran ini berlanjut tanpanya: {v}. Izinkan atau tolak di kartu di atas kotak pesan (/mcp menampilkannya lagi).",  // id
        "⏸ Los servidores MCP de .vantorel/mcp.json esperan tu permiso, así que este turno sigue sin ellos: {v}. Permítelos o recházalos en la tarjeta sobre el cuadro de mensaje (/mcp la muestra de nuevo).",  // es
        "⏸ Os servidores MCP de .vantorel/mcp.json aguardam sua permissão, então esta vez continua sem eles: {v}. Permita ou recuse no cartão acima da caixa de mensagem (/mcp mostra de novo).",  // pt
        "⏸ Die MCP-Server aus .vantorel/mcp.json warten auf deine Zustimmung; dieser Durchgang geht ohne sie weiter: {v}. Erlaube oder verweigere sie in der Karte über dem Eingabefeld (/mcp zeigt sie erneut).",  // de
        "⏸ Les serveurs MCP de .vantorel/mcp.json attendent votre accord, ce tour continue donc sans eux : {v}. Autorisez-les ou refusez-les dans la carte au-dessus de la zone de saisie (/mcp la réaffiche).",  // fr
        "⏸ .vantorel/mcp.json के MCP सर्वर आपकी अनुमति की प्रतीक्षा में हैं, इसलिए यह बारी उनके बिना आगे बढ़ती है: {v}। संदेश बॉक्स के ऊपर वाले कार्ड में उन्हें अनुमति दें या अस्वीकार करें (/mcp इसे फिर दिखाता है)।",  // hi
        "⏸ خوادم MCP في .vantorel/mcp.json تنتظر موافقتك، لذا يستمر هذا الدور بدونها: {v}. اسمح بها أو ارفضها في البطاقة فوق مربع الرسالة (يعرضها /mcp مرة أخرى).",  // ar
        "⏸ Серверы MCP из .vantorel/mcp.json ждут вашего разрешения, поэтому этот ход идёт без них: {v}. Разрешите или отклоните их в карточке над полем ввода (/mcp покажет её снова)."}},  // ru
    {"turn.mcp_refused", {
        "⛔ You refused the MCP servers of .vantorel/mcp.json for this folder, so they did not start: {v}. Type /mcp to answer again.",  // en
        "⛔ 이 폴더의 .vantorel/mcp.json MCP 서버를 거부했으므로 시작하지 않았습니다: {v}. 다시 답하려면 /mcp를 입력하세요.",  // ko
        "⛔ คุณปฏิเสธเซิร์ฟเวอร์ MCP ของ .vantorel/mcp.json สำหรับโฟลเดอร์นี้ จึงไม่ได้เริ่มทำงาน: {v} พิมพ์ /mcp เพื่อตอบใหม่",  // th
        "⛔ このフォルダーの .vantorel/mcp.json の MCP サーバーは拒否されたため起動していません: {v}。答え直すには /mcp と入力してください。",  // ja
        "⛔ 你已拒绝此文件夹 .vantorel/mcp.json 中的 MCP 服务器，因此未启动：{v}。输入 /mcp 可重新回答。",  // zh
        "⛔ 你已拒絕此資料夾 .vantorel/mcp.json 中的 MCP 伺服器，因此未啟動：{v}。輸入 /mcp 可重新回答。",  // zh-hant
        "⛔ Bạn đã từ chối các máy chủ MCP của .vantorel/mcp.json cho thư mục này nên chúng không khởi động: {v}. Gõ /mcp để trả lời lại.",  // vi
        "⛔ Anda menolak server MCP dari .vantorel/mcp.json untuk folder ini, jadi server itu tidak dijalankan: {v}. Ketik /mcp untuk menjawab lagi.",  // id
        "⛔ Rechazaste los servidores MCP de .vantorel/mcp.json para esta carpeta, así que no se iniciaron: {v}. Escribe /mcp para responder de nuevo.",  // es
        "⛔ Você recusou os servidores MCP de .vantorel/mcp.json para esta pasta, então eles não iniciaram: {v}. Digite /mcp para responder de novo.",  // pt
        "⛔ Du hast die MCP-Server aus .vantorel/mcp.json für diesen Ordner verweigert; sie wurden nicht gestartet: {v}. Gib /mcp ein, um neu zu antworten.",  // de
        "⛔ Vous avez refusé les serveurs MCP de .vantorel/mcp.json pour ce dossier, ils n’ont donc pas démarré : {v}. Tapez /mcp pour répondre à nouveau.",  // fr
        "⛔ आपने इस फ़ोल्डर के लिए .vantorel/mcp.json के MCP सर्वर अस्वीकार किए, इसलिए वे शुरू नहीं हुए: {v}। फिर से उत्तर देने के लिए /mcp लिखें।",  // hi
        "⛔ رفضتَ خوادم MCP في .vantorel/mcp.json لهذا المجلد، لذا لم تبدأ: {v}. اكتب /mcp لتجيب من جديد.",  // ar
        "⛔ Вы отклонили серверы MCP из .vantorel/mcp.json для этой папки, поэтому они не запущены: {v}. Введите /mcp, чтобы ответить заново."}},  // ru
    {"mcp.ask.title", {
        "This project's .vantorel/mcp.json wants to start these programs ({v}). Allow them only if you trust the project:",  // en
        "이 프로젝트의 .vantorel/mcp.json이 다음 프로그램을 실행하려고 합니다({v}). 프로젝트를 신뢰할 때만 허용하세요:",  // ko
        ".vantorel/mcp.json ของโปรเจกต์นี้ต้องการเริ่มโปรแกรมเหล่านี้ ({v}) อนุญาตเฉพาะเมื่อคุณไว้ใจโปรเจกต์นี้:",  // th
        "このプロジェクトの .vantorel/mcp.json が次のプログラムを起動しようとしています({v})。信頼できるプロジェクトの場合のみ許可してください:",  // ja
        "此项目的 .vantorel/mcp.json 想要启动以下程序（{v}）。仅在你信任该项目时才允许：",  // zh
        "此專案的 .vantorel/mcp.json 想要啟動以下程式（{v}）。僅在你信任該專案時才允許：",  // zh-hant
        ".vantorel/mcp.json của dự án này muốn khởi động các chương trình sau ({v}). Chỉ cho phép nếu bạn tin dự án:",  // vi
        ".vantorel/mcp.json proyek ini ingin menjalankan program berikut ({v}). Izinkan hanya jika Anda memercayai proyek ini:",  // id
        "El .vantorel/mcp.json de este proyecto quiere iniciar estos programas ({v}). Permítelos solo si confías en el proyecto:",  // es
        "O .vantorel/mcp.json deste projeto quer iniciar estes programas ({v}). Permita apenas se você confia no projeto:",  // pt
        "Die .vantorel/mcp.json dieses Projekts will diese Programme starten ({v}). Erlaube sie nur, wenn du dem Projekt vertraust:",  // de
        "Le .vantorel/mcp.json de ce projet veut démarrer ces programmes ({v}). Ne les autorisez que si vous faites confiance au projet :",  // fr
        "इस प्रोजेक्ट की .vantorel/mcp.json ये प्रोग्राम शुरू करना चाहती है ({v})। केवल तभी अनुमति दें जब आप प्रोजेक्ट पर भरोसा करते हों:",  // hi
        "يريد ملف .vantorel/mcp.json في هذا المشروع تشغيل هذه البرامج ({v}). اسمح بها فقط إذا كنت تثق بالمشروع:",  // ar
        "Файл .vantorel/mcp.json этого проекта хочет запустить эти программы ({v}). Разрешайте, только если доверяете проекту:"}},  // ru
    {"mcp.ask.start_folder", {
        "They start in {v}: a path such as ./tools/server.sh means the file in that folder.",  // en
        "시작 폴더: {v} — ./tools/server.sh 같은 경로는 이 폴더의 파일을 뜻합니다.",  // ko
        "เริ่มทำงานใน {v}: พาธอย่าง ./tools/server.sh หมายถึงไฟล์ในโฟลเดอร์นั้น",  // th
        "起動フォルダー: {v} — ./tools/server.sh のようなパスはこのフォルダーのファイルを指します。",  // ja
        "启动文件夹：{v} —— ./tools/server.sh 这样的路径指该文件夹中的文件。",  // zh
        "啟動資料夾：{v} —— ./tools/server.sh 這樣的路徑指該資料夾中的檔案。",  // zh-hant
        "Khởi động trong {v}: đường dẫn như ./tools/server.sh là tệp trong thư mục đó.",  // vi
        "Dimulai di {v}: jalur seperti ./tools/server.sh berarti berkas di folder itu.",  // id
        "Se inician en {v}: una ruta como ./tools/server.sh es el archivo de esa carpeta.",  // es
        "Iniciam em {v}: um caminho como ./tools/server.sh é o arquivo dessa pasta.",  // pt
        "Sie starten in {v}: ein Pfad wie ./tools/server.sh meint die Datei in diesem Ordner.",  // de
        "Ils démarrent dans {v} : un chemin comme ./tools/server.sh désigne le fichier de ce dossier.",  // fr
        "ये {v} में शुरू होते हैं: ./tools/server.sh जैसा पथ उसी फ़ोल्डर की फ़ाइल है।",  // hi
        "تبدأ في {v}: مسار مثل ./tools/server.sh يعني الملف في ذلك المجلد.",  // ar
        "Они запускаются в {v}: путь вроде ./tools/server.sh означает файл в этой папке."}},  // ru
    {"mcp.ask.not_found", {
        "(no such program: {v})",  // en
        "(프로그램 없음: {v})",  // ko
        "(ไม่พบโปรแกรม: {v})",  // th
        "(プログラムが見つかりません: {v})",  // ja
        "（找不到程序：{v}）",  // zh
        "（找不到程式：{v}）",  // zh-hant
        "(không có chương trình: {v})",  // vi
        "(program tidak ada: {v})",  // id
        "(no existe el programa: {v})",  // es
        "(programa não encontrado: {v})",  // pt
        "(Programm nicht gefunden: {v})",  // de
        "(programme introuvable : {v})",  // fr
        "(ऐसा कोई प्रोग्राम नहीं: {v})",  // hi
        "(لا يوجد برنامج: {v})",  // ar
        "(программа не найдена: {v})"}},  // ru
    {"mcp.ask.allow", {
        "Allow for this folder",  // en
        "이 폴더에 허용",  // ko
        "อนุญาตสำหรับโฟลเดอร์นี้",  // th
        "このフォルダーで許可",  // ja
        "对此文件夹允许",  // zh
        "對此資料夾允許",  // zh-hant
        "Cho phép với thư mục này",  // vi
        "Izinkan untuk folder ini",  // id
        "Permitir en esta carpeta",  // es
        "Permitir nesta pasta",  // pt
        "Für diesen Ordner erlauben",  // de
        "Autoriser pour ce dossier",  // fr
        "इस फ़ोल्डर के लिए अनुमति दें",  // hi
        "اسمح لهذا المجلد",  // ar
        "Разрешить для этой папки"}},  // ru
    {"mcp.ask.refuse", {
        "Refuse",  // en
        "거부",  // ko
        "ปฏิเสธ",  // th
        "拒否",  // ja
        "拒绝",  // zh
        "拒絕",  // zh-hant
        "Từ chối",  // vi
        "Tolak",  // id
        "Rechazar",  // es
        "Recusar",  // pt
        "Verweigern",  // de
        "Refuser",  // fr
        "अस्वीकार करें",  // hi
        "رفض",  // ar
        "Отклонить"}},  // ru
    {"mcp.waiting", {
        "⏸ Waiting for your answer, not started: {v}. Allow or refuse them in the card above the message box.",  // en
        "⏸ 허용을 기다리는 중이라 시작하지 않음: {v}. 입력창 위 카드에서 허용하거나 거부하세요.",  // ko
        "⏸ รอคำตอบของคุณ ยังไม่ได้เริ่ม: {v} อนุญาตหรือปฏิเสธได้ที่การ์ดเหนือช่องข้อความ",  // th
        "⏸ 回答待ちのため未起動: {v}。入力欄の上のカードで許可または拒否してください。",  // ja
        "⏸ 正在等待你的回答，尚未启动：{v}。请在输入框上方的卡片中允许或拒绝。",  // zh
        "⏸ 正在等待你的回答，尚未啟動：{v}。請在輸入框上方的卡片中允許或拒絕。",  // zh-hant
        "⏸ Đang chờ bạn trả lời, chưa khởi động: {v}. Hãy cho phép hoặc từ chối trong thẻ phía trên ô nhập.",  // vi
        "⏸ Menunggu jawaban Anda, belum dijalankan: {v}. Izinkan atau tolak di kartu di atas kotak pesan.",  // id
        "⏸ Esperan tu respuesta, sin iniciar: {v}. Permítelos o recházalos en la tarjeta sobre el cuadro de mensaje.",  // es
        "⏸ Aguardam sua resposta, não iniciados: {v}. Permita ou recuse no cartão acima da caixa de mensagem.",  // pt
        "⏸ Warten auf deine Antwort, nicht gestartet: {v}. Erlaube oder verweigere sie in der Karte über dem Eingabefeld.",  // de
        "⏸ En attente de votre réponse, non démarrés : {v}. Autorisez-les ou refusez-les dans la carte au-dessus de la zone de saisie.",  // fr
        "⏸ आपके उत्तर की प्रतीक्षा, शुरू नहीं किए गए: {v}। संदेश बॉक्स के ऊपर वाले कार्ड में अनुमति दें या अस्वीकार करें।",  // hi
        "⏸ بانتظار إجابتك، لم تبدأ: {v}. اسمح بها أو ارفضها في البطاقة فوق مربع الرسالة.",  // ar
        "⏸ Ждут вашего ответа, не запущены: {v}. Разрешите или отклоните их в карточке над полем ввода."}},  // ru
    {"mcp.refused", {
        "⛔ Refused for this folder, not started: {v}. Answer again in the card above the message box.",  // en
        "⛔ 이 폴더에서 거부되어 시작하지 않음: {v}. 입력창 위 카드에서 다시 답하세요.",  // ko
        "⛔ ถูกปฏิเสธสำหรับโฟลเดอร์นี้ ยังไม่ได้เริ่ม: {v} ตอบใหม่ได้ที่การ์ดเหนือช่องข้อความ",  // th
        "⛔ このフォルダーでは拒否済みのため未起動: {v}。入力欄の上のカードで答え直せます。",  // ja
        "⛔ 已在此文件夹拒绝，未启动：{v}。可在输入框上方的卡片中重新回答。",  // zh
        "⛔ 已在此資料夾拒絕，未啟動：{v}。可在輸入框上方的卡片中重新回答。",  // zh-hant
        "⛔ Đã bị từ chối với thư mục này, chưa khởi động: {v}. Trả lời lại trong thẻ phía trên ô nhập.",  // vi
        "⛔ Ditolak untuk folder ini, belum dijalankan: {v}. Jawab lagi di kartu di atas kotak pesan.",  // id
        "⛔ Rechazados en esta carpeta, sin iniciar: {v}. Responde de nuevo en la tarjeta sobre el cuadro de mensaje.",  // es
        "⛔ Recusados nesta pasta, não iniciados: {v}. Responda de novo no cartão acima da caixa de mensagem.",  // pt
        "⛔ Für diesen Ordner verweigert, nicht gestartet: {v}. Antworte neu in der Karte über dem Eingabefeld.",  // de
        "⛔ Refusés pour ce dossier, non démarrés : {v}. Répondez à nouveau dans la carte au-dessus de la zone de saisie.",  // fr
        "⛔ इस फ़ोल्डर के लिए अस्वीकृत, शुरू नहीं किए गए: {v}। संदेश बॉक्स के ऊपर वाले कार्ड में फिर से उत्तर दें।",  // hi
        "⛔ مرفوضة لهذا المجلد، لم تبدأ: {v}. أجب من جديد في البطاقة فوق مربع الرسالة.",  // ar
        "⛔ Отклонены для этой папки, не запущены: {v}. Ответьте заново в карточке над полем ввода."}},  // ru
    {"open.leads_outside", {
        "it is a link that leads out of the project",  // en
        "프로젝트 밖으로 이어지는 링크입니다",  // ko
        "เป็นลิงก์ที่ชี้ออกไปนอกโปรเจกต์",  // th
        "プロジェクトの外へつながるリンクです",  // ja
        "这是指向项目之外的链接",  // zh
        "這是指向專案之外的連結",  // zh-hant
        "đây là liên kết dẫn ra ngoài dự án",  // vi
        "ini tautan yang mengarah ke luar proyek",  // id
        "es un enlace que lleva fuera del proyecto",  // es
        "é um link que leva para fora do projeto",  // pt
        "es ist ein Link, der aus dem Projekt hinausführt",  // de
        "c’est un lien qui mène hors du projet",  // fr
        "यह एक लिंक है जो प्रोजेक्ट से बाहर ले जाता है",  // hi
        "إنه رابط يقود إلى خارج المشروع",  // ar
        "это ссылка, ведущая за пределы проекта"}},  // ru
    {"mcp.unusable", {
        "🔌 MCP: {p} cannot be used, so none of its servers start: {v}.",  // en
        "🔌 MCP: {p} 파일을 사용할 수 없어 서버를 하나도 시작하지 않습니다: {v}.",  // ko
        "🔌 MCP: ใช้ {p} ไม่ได้ จึงไม่มีเซิร์ฟเวอร์ใดเริ่มทำงาน: {v}",  // th
        "🔌 MCP: {p} を使えないため、サーバーは起動しません: {v}。",  // ja
        "🔌 MCP：无法使用 {p}，因此不会启动其中任何服务器：{v}。",  // zh
        "🔌 MCP：無法使用 {p}，因此不會啟動其中任何伺服器：{v}。",  // zh-hant
        "🔌 MCP: không dùng được {p}, nên không máy chủ nào của nó khởi động: {v}.",  // vi
        "🔌 MCP: {p} tidak dapat dipakai, jadi tidak ada servernya yang dijalankan: {v}.",  // id
        "🔌 MCP: no se puede usar {p}, así que no se inicia ninguno de sus servidores: {v}.",  // es
        "🔌 MCP: não é possível usar {p}, então nenhum de seus servidores inicia: {v}.",  // pt
        "🔌 MCP: {p} kann nicht verwendet werden, daher startet keiner seiner Server: {v}.",  // de
        "🔌 MCP : {p} est inutilisable, aucun de ses serveurs ne démarre : {v}.",  // fr
        "🔌 MCP: {p} का उपयोग नहीं हो सकता, इसलिए उसका कोई सर्वर शुरू नहीं होता: {v}।",  // hi
        "🔌 MCP: لا يمكن استخدام {p}، لذا لا يبدأ أي من خوادمه: {v}.",  // ar
        "🔌 MCP: {p} нельзя использовать, поэтому ни один из его серверов не запускается: {v}."}},  // ru
    {"mcp.unusable.unreadable", {
        "it cannot be read ({v})",  // en
        "읽을 수 없습니다({v})",  // ko
        "อ่านไม่ได้ ({v})",  // th
        "読み込めません({v})",  // ja
        "无法读取（{v}）",  // zh
        "無法讀取（{v}）",  // zh-hant
        "không đọc được ({v})",  // vi
        "tidak dapat dibaca ({v})",  // id
        "no se puede leer ({v})",  // es
        "não pode ser lido ({v})",  // pt
        "sie kann nicht gelesen werden ({v})",  // de
        "il est illisible ({v})",  // fr
        "इसे पढ़ा नहीं जा सकता ({v})",  // hi
        "تتعذر قراءته ({v})",  // ar
        "его нельзя прочитать ({v})"}},  // ru
    {"mcp.unusable.not_json", {
        "it is not valid JSON (a trailing comma or a missing quote, for example)",  // en
        "올바른 JSON이 아닙니다(예: 끝에 남은 쉼표, 빠진 따옴표)",  // ko
        "ไม่ใช่ JSON ที่ถูกต้อง (เช่น มีจุลภาคเกินท้าย หรือขาดเครื่องหมายคำพูด)",  // th
        "正しい JSON ではありません(末尾のカンマや引用符の抜けなど)",  // ja
        "不是有效的 JSON（例如多余的结尾逗号或缺少引号）",  // zh
        "不是有效的 JSON（例如多餘的結尾逗號或缺少引號）",  // zh-hant
        "không phải JSON hợp lệ (ví dụ thừa dấu phẩy cuối hoặc thiếu dấu nháy)",  // vi
        "bukan JSON yang valid (misalnya koma di akhir atau tanda kutip yang hilang)",  // id
        "no es JSON válido (por ejemplo, una coma final o una comilla que falta)",  // es
        "não é JSON válido (por exemplo, uma vírgula no final ou uma aspa faltando)",  // pt
        "sie ist kein gültiges JSON (etwa ein Komma am Ende oder ein fehlendes Anführungszeichen)",  // de
        "ce n’est pas du JSON valide (par exemple une virgule finale ou un guillemet manquant)",  // fr
        "यह मान्य JSON नहीं है (जैसे अंत में अतिरिक्त कॉमा या छूटा हुआ उद्धरण चिह्न)",  // hi
        "ليس JSON صالحًا (مثل فاصلة زائدة في النهاية أو علامة اقتباس ناقصة)",  // ar
        "это не корректный JSON (например, лишняя запятая в конце или пропущенная кавычка)"}},  // ru
    {"mcp.unusable.no_command", {
        "the server “{v}” has no text \"command\", so the whole file is refused",  // en
        "서버 “{v}”에 텍스트 \"command\"가 없어 파일 전체를 거부합니다",  // ko
        "เซิร์ฟเวอร์ “{v}” ไม่มี \"command\" ที่เป็นข้อความ จึงปฏิเสธทั้งไฟล์",  // th
        "サーバー「{v}」にテキストの \"command\" がないため、ファイル全体を拒否します",  // ja
        "服务器“{v}”没有文本形式的 \"command\"，因此整个文件被拒绝",  // zh
        "伺服器「{v}」沒有文字形式的 \"command\"，因此整個檔案被拒絕",  // zh-hant
        "máy chủ “{v}” không có \"command\" dạng văn bản, nên cả tệp bị từ chối",  // vi
        "server “{v}” tidak punya \"command\" berupa teks, jadi seluruh berkas ditolak",  // id
        "el servidor “{v}” no tiene un \"command\" de texto, así que se rechaza todo el archivo",  // es
        "o servidor “{v}” não tem um \"command\" de texto, então o arquivo inteiro é recusado",  // pt
        "der Server „{v}“ hat kein \"command\" als Text, daher wird die ganze Datei abgelehnt",  // de
        "le serveur « {v} » n’a pas de \"command\" textuel, le fichier entier est donc refusé",  // fr
        "सर्वर “{v}” में टेक्स्ट \"command\" नहीं है, इसलिए पूरी फ़ाइल अस्वीकार की जाती है",  // hi
        "الخادم “{v}” ليس له \"command\" نصي، لذا يُرفض الملف كله",  // ar
        "у сервера «{v}» нет текстового \"command\", поэтому отклонён весь файл"}},  // ru
    {"tool.end.done", {
        "Done",  // en
        "완료",  // ko
        "เสร็จแล้ว",  // th
        "完了",  // ja
        "完成",  // zh
        "完成",  // zh-hant
        "Xong",  // vi
        "Selesai",  // id
        "Hecho",  // es
        "Concluído",  // pt
        "Erledigt",  // de
        "Terminé",  // fr
        "पूरा हुआ",  // hi
        "تم",  // ar
        "Готово"}},  // ru
    {"tool.end.failed", {
        "Failed — the agent was told why",  // en
        "실패 — 에이전트에게 이유를 전달함",  // ko
        "ล้มเหลว — แจ้งเหตุผลให้เอเจนต์แล้ว",  // th
        "失敗 — 理由をエージェントに伝えました",  // ja
        "失败 — 已将原因告知代理",  // zh
        "失敗 — 已將原因告知代理",  // zh-hant
        "Thất bại — đã báo lý do cho tác tử",  // vi
        "Gagal — alasannya sudah disampaikan ke agen",  // id
        "Falló — se le dijo el motivo al agente",  // es
        "Falhou — o agente foi informado do motivo",  // pt
        "Fehlgeschlagen — der Agent hat den Grund erhalten",  // de
        "Échec — l’agent en a reçu la raison",  // fr
        "विफल — एजेंट को कारण बता दिया गया",  // hi
        "فشل — أُبلغ الوكيل بالسبب",  // ar
        "Ошибка — агенту сообщена причина"}},  // ru
    {"tool.end.refused_by_mode", {
        "Refused by Plan mode — nothing ran",  // en
        "계획 모드가 거부함 — 실행하지 않음",  // ko
        "โหมดวางแผนปฏิเสธ — ไม่ได้รันอะไร",  // th
        "計画モードが拒否 — 何も実行していません",  // ja
        "被计划模式拒绝 — 未运行任何内容",  // zh
        "被計畫模式拒絕 — 未執行任何內容",  // zh-hant
        "Chế độ Lập kế hoạch đã từ chối — không chạy gì",  // vi
        "Ditolak oleh mode Rencana — tidak ada yang dijalankan",  // id
        "Rechazado por el modo Plan — no se ejecutó nada",  // es
        "Recusado pelo modo Plano — nada foi executado",  // pt
        "Vom Planmodus abgelehnt — nichts wurde ausgeführt",  // de
        "Refusé par le mode Plan — rien n’a été exécuté",  // fr
        "योजना मोड ने अस्वीकार किया — कुछ नहीं चला",  // hi
        "رفضه وضع الخطة — لم يُشغَّل شيء",  // ar
        "Отклонено режимом плана — ничего не запущено"}},  // ru
    {"tool.end.refused_by_user", {
        "You refused it — nothing ran",  // en
        "사용자가 거부함 — 실행하지 않음",  // ko
        "คุณปฏิเสธ — ไม่ได้รันอะไร",  // th
        "あなたが拒否しました — 何も実行していません",  // ja
        "你已拒绝 — 未运行任何内容",  // zh
        "你已拒絕 — 未執行任何內容",  // zh-hant
        "Bạn đã từ chối — không chạy gì",  // vi
        "Anda menolaknya — tidak ada yang dijalankan",  // id
        "Lo rechazaste — no se ejecutó nada",  // es
        "Você recusou — nada foi executado",  // pt
        "Von dir abgelehnt — nichts wurde ausgeführt",  // de
        "Vous l’avez refusé — rien n’a été exécuté",  // fr
        "आपने अस्वीकार किया — कुछ नहीं चला",  // hi
        "رفضتَه — لم يُشغَّل شيء",  // ar
        "Вы отклонили — ничего не запущено"}},  // ru
    {"tool.end.timed_out", {
        "Timed out — the command was ended",  // en
        "시간 초과 — 명령을 종료함",  // ko
        "หมดเวลา — สิ้นสุดคำสั่งแล้ว",  // th
        "タイムアウト — コマンドを終了しました",  // ja
        "超时 — 命令已终止",  // zh
        "逾時 — 命令已終止",  // zh-hant
        "Hết thời gian — lệnh đã bị dừng",  // vi
        "Waktu habis — perintah dihentikan",  // id
        "Se agotó el tiempo — se terminó el comando",  // es
        "Tempo esgotado — o comando foi encerrado",  // pt
        "Zeit überschritten — der Befehl wurde beendet",  // de
        "Délai dépassé — la commande a été arrêtée",  // fr
        "समय समाप्त — कमांड बंद कर दी गई",  // hi
        "انتهت المهلة — أُنهي الأمر",  // ar
        "Время истекло — команда остановлена"}},  // ru
    {"tool.end.stopped_running", {
        "Stopped while running",  // en
        "실행 중 중단됨",  // ko
        "หยุดระหว่างกำลังรัน",  // th
        "実行中に中断",  // ja
        "运行中被停止",  // zh
        "執行中被停止",  // zh-hant
        "Đã dừng khi đang chạy",  // vi
        "Dihentikan saat berjalan",  // id
        "Detenido mientras se ejecutaba",  // es
        "Interrompido durante a execução",  // pt
        "Während der Ausführung gestoppt",  // de
        "Arrêté pendant l’exécution",  // fr
        "चलते समय रोका गया",  // hi
        "أُوقف أثناء التشغيل",  // ar
        "Остановлено во время выполнения"}},  // ru
    {"tool.end.stopped", {
        "Stopped — not run",  // en
        "중단됨 — 실행하지 않음",  // ko
        "หยุดแล้ว — ไม่ได้รัน",  // th
        "停止 — 実行していません",  // ja
        "已停止 — 未运行",  // zh
        "已停止 — 未執行",  // zh-hant
        "Đã dừng — không chạy",  // vi
        "Dihentikan — tidak dijalankan",  // id
        "Detenido — no se ejecutó",  // es
        "Interrompido — não executado",  // pt
        "Gestoppt — nicht ausgeführt",  // de
        "Arrêté — non exécuté",  // fr
        "रोका गया — नहीं चला",  // hi
        "أُوقف — لم يُشغَّل",  // ar
        "Остановлено — не запущено"}},  // ru
    {"compact.failed", {
        "⚠ Compaction failed: {v}",  // en
        "⚠ 압축 실패: {v}",  // ko
        "⚠ บีบอัดไม่สำเร็จ: {v}",  // th
        "⚠ 圧縮に失敗しました: {v}",  // ja
        "⚠ 压缩失败：{v}",  // zh
        "⚠ 壓縮失敗：{v}",  // zh-hant
        "⚠ Nén thất bại: {v}",  // vi
        "⚠ Pemadatan gagal: {v}",  // id
        "⚠ Falló la compactación: {v}",  // es
        "⚠ Falha na compactação: {v}",  // pt
        "⚠ Komprimieren fehlgeschlagen: {v}",  // de
        "⚠ Échec de la compaction : {v}",  // fr
        "⚠ संक्षेपण विफल: {v}",  // hi
        "⚠ فشل الضغط: {v}",  // ar
        "⚠ Не удалось сжать: {v}"}},  // ru
    {"compact.cut_off", {
        "⚠ Compaction failed: the summary was cut off, so the conversation stays as it was",  // en
        "⚠ 압축 실패: 요약이 중간에 끊겨 대화를 그대로 두었습니다",  // ko
        "⚠ บีบอัดไม่สำเร็จ: บทสรุปถูกตัดกลางคัน จึงคงบทสนทนาไว้ตามเดิม",  // th
        "⚠ 圧縮に失敗しました: 要約が途中で途切れたため、会話はそのままです",  // ja
        "⚠ 压缩失败：摘要中途被截断，对话保持原样",  // zh
        "⚠ 壓縮失敗：摘要中途被截斷，對話維持原樣",  // zh-hant
        "⚠ Nén thất bại: bản tóm tắt bị cắt ngang nên cuộc trò chuyện được giữ nguyên",  // vi
        "⚠ Pemadatan gagal: ringkasan terpotong, jadi percakapan dibiarkan seperti semula",  // id
        "⚠ Falló la compactación: el resumen se cortó, así que la conversación queda como estaba",  // es
        "⚠ Falha na compactação: o resumo foi cortado, por isso a conversa ficou como estava",  // pt
        "⚠ Komprimieren fehlgeschlagen: Die Zusammenfassung brach ab, das Gespräch bleibt unverändert",  // de
        "⚠ Échec de la compaction : le résumé a été coupé, la conversation reste telle quelle",  // fr
        "⚠ संक्षेपण विफल: सारांश बीच में कट गया, इसलिए बातचीत पहले जैसी ही है",  // hi
        "⚠ فشل الضغط: انقطع الملخص، لذا بقيت المحادثة كما كانت",  // ar
        "⚠ Не удалось сжать: сводка оборвалась, поэтому разговор остался прежним"}},  // ru
    {"compact.timed_out", {
        "⚠ Compaction failed: the summary did not finish in time, so the conversation stays as it was",  // en
        "⚠ 압축 실패: 요약이 제시간에 끝나지 않아 대화를 그대로 두었습니다",  // ko
        "⚠ บีบอัดไม่สำเร็จ: บทสรุปไม่เสร็จทันเวลา จึงคงบทสนทนาไว้ตามเดิม",  // th
        "⚠ 圧縮に失敗しました: 要約が時間内に終わらなかったため、会話はそのままです",  // ja
        "⚠ 压缩失败：摘要未能按时完成，对话保持原样",  // zh
        "⚠ 壓縮失敗：摘要未能及時完成，對話維持原樣",  // zh-hant
        "⚠ Nén thất bại: bản tóm tắt không xong kịp thời nên cuộc trò chuyện được giữ nguyên",  // vi
        "⚠ Pemadatan gagal: ringkasan tidak selesai tepat waktu, jadi percakapan dibiarkan seperti semula",  // id
        "⚠ Falló la compactación: el resumen no terminó a tiempo, así que la conversación queda como estaba",  // es
        "⚠ Falha na compactação: o resumo não terminou a tempo, por isso a conversa ficou como estava",  // pt
        "⚠ Komprimieren fehlgeschlagen: Die Zusammenfassung wurde nicht rechtzeitig fertig, das Gespräch bleibt unverändert",  // de
        "⚠ Échec de la compaction : le résumé n’a pas abouti à temps, la conversation reste telle quelle",  // fr
        "⚠ संक्षेपण विफल: सारांश समय पर पूरा नहीं हुआ, इसलिए बातचीत पहले जैसी ही है",  // hi
        "⚠ فشل الضغط: لم يكتمل الملخص في الوقت المحدد، لذا بقيت المحادثة كما كانت",  // ar
        "⚠ Не удалось сжать: сводка не успела завершиться, поэтому разговор остался прежним"}},  // ru
    {"composer.no_folder", {
        "📁 Open a folder for this pane to send: its conversation is kept with the folder's project",  // en
        "📁 보내려면 이 창의 폴더를 여세요: 대화는 폴더의 프로젝트에 저장됩니다",  // ko
        "📁 เปิดโฟลเดอร์ของแผงนี้เพื่อส่งข้อความ: บทสนทนาจะเก็บไว้กับโปรเจกต์ของโฟลเดอร์",  // th
        "📁 送信するには、このペインのフォルダーを開いてください: 会話はフォルダーのプロジェクトに保存されます",  // ja
        "📁 要发送，请先为此窗格打开文件夹：对话保存在该文件夹的项目中",  // zh
        "📁 要傳送，請先為此窗格開啟資料夾：對話會儲存在該資料夾的專案中",  // zh-hant
        "📁 Hãy mở một thư mục cho khung này để gửi: cuộc trò chuyện được lưu cùng dự án của thư mục",  // vi
        "📁 Buka folder untuk panel ini agar bisa mengirim: percakapan disimpan bersama proyek folder itu",  // id
        "📁 Abre una carpeta en este panel para enviar: la conversación se guarda con el proyecto de la carpeta",  // es
        "📁 Abra uma pasta neste painel para enviar: a conversa fica guardada com o projeto da pasta",  // pt
        "📁 Öffne für diesen Bereich einen Ordner, um zu senden: Das Gespräch wird beim Projekt des Ordners gespeichert",  // de
        "📁 Ouvrez un dossier pour ce volet afin d’envoyer : la conversation est gardée avec le projet du dossier",  // fr
        "📁 भेजने के लिए इस पैन का फ़ोल्डर खोलें: बातचीत फ़ोल्डर के प्रोजेक्ट के साथ रखी जाती है",  // hi
        "📁 افتح مجلدًا لهذه اللوحة لكي ترسل: تُحفظ المحادثة مع مشروع المجلد",  // ar
        "📁 Откройте папку для этой панели, чтобы отправлять: разговор хранится в проекте папки"}},  // ru
    {"notice.turn_done", {
        "The task is done",  // en
        "작업이 완료됐어요",  // ko
        "งานเสร็จแล้ว",  // th
        "作業が完了しました",  // ja
        "任务已完成",  // zh
        "工作已完成",  // zh-hant
        "Công việc đã xong",  // vi
        "Pekerjaan selesai",  // id
        "La tarea ha terminado",  // es
        "A tarefa foi concluída",  // pt
        "Die Aufgabe ist erledigt",  // de
        "La tâche est terminée",  // fr
        "काम पूरा हो गया",  // hi
        "اكتملت المهمة",  // ar
        "Задача выполнена"}},  // ru
    {"cli.compacted", {
        "📦 Conversation compacted — earlier context was summarized to free up room.",  // en
        "📦 대화를 압축했습니다 — 이전 맥락을 요약해 컨텍스트를 줄였습니다.",  // ko
        "📦 บีบอัดบทสนทนาแล้ว — สรุปบริบทก่อนหน้าเพื่อลดขนาดบริบท",  // th
        "📦 会話を圧縮しました — 以前の文脈を要約してコンテキストを減らしました。",  // ja
        "📦 已压缩对话 — 已总结之前的上下文以缩减其长度。",  // zh
        "📦 已壓縮對話 — 已摘要先前的脈絡以縮減其長度。",  // zh-hant
        "📦 Đã nén cuộc trò chuyện — ngữ cảnh trước đó đã được tóm tắt để giảm dung lượng.",  // vi
        "📦 Percakapan dipadatkan — konteks sebelumnya diringkas agar lebih hemat.",  // id
        "📦 Conversación compactada — se resumió el contexto anterior para liberar espacio.",  // es
        "📦 Conversa compactada — o contexto anterior foi resumido para liberar espaço.",  // pt
        "📦 Unterhaltung komprimiert – der frühere Kontext wurde zusammengefasst, um Platz zu schaffen.",  // de
        "📦 Conversation compactée — le contexte précédent a été résumé pour libérer de la place.",  // fr
        "📦 बातचीत संक्षिप्त की गई — जगह बचाने के लिए पिछले संदर्भ का सारांश बनाया गया।",  // hi
        "📦 تم ضغط المحادثة — تم تلخيص السياق السابق لإفساح المجال.",  // ar
        "📦 Разговор сжат — предыдущий контекст кратко изложен, чтобы освободить место."}},  // ru
    {"cli.compacted.manual", {
        "📦 Conversation compacted (manual) — earlier context was summarized to free up room.",  // en
        "📦 대화를 압축했습니다 (수동) — 이전 맥락을 요약해 컨텍스트를 줄였습니다.",  // ko
        "📦 บีบอัดบทสนทนาแล้ว (ด้วยตนเอง) — สรุปบริบทก่อนหน้าเพื่อลดขนาดบริบท",  // th
        "📦 会話を圧縮しました (手動) — 以前の文脈を要約してコンテキストを減らしました。",  // ja
        "📦 已压缩对话 (手动) — 已总结之前的上下文以缩减其长度。",  // zh
        "📦 已壓縮對話 (手動) — 已摘要先前的脈絡以縮減其長度。",  // zh-hant
        "📦 Đã nén cuộc trò chuyện (thủ công) — ngữ cảnh trước đó đã được tóm tắt để giảm dung lượng.",  // vi
        "📦 Percakapan dipadatkan (manual) — konteks sebelumnya diringkas agar lebih hemat.",  // id
        "📦 Conversación compactada (manual) — se resumió el contexto anterior para liberar espacio.",  // es
        "📦 Conversa compactada (manual) — o contexto anterior foi resumido para liberar espaço.",  // pt
        "📦 Unterhaltung komprimiert (manuell) – der frühere Kontext wurde zusammengefasst, um Platz zu schaffen.",  // de
        "📦 Conversation compactée (manuelle) — le contexte précédent a été résumé pour libérer de la place.",  // fr
        "📦 बातचीत संक्षिप्त की गई (मैन्युअल) — जगह बचाने के लिए पिछले संदर्भ का सारांश बनाया गया।",  // hi
        "📦 تم ضغط المحادثة (يدوي) — تم تلخيص السياق السابق لإفساح المجال.",  // ar
        "📦 Разговор сжат (вручную) — предыдущий контекст кратко изложен, чтобы освободить место."}},  // ru
    {"cli.compacted.auto", {
        "📦 Conversation compacted (auto) — earlier context was summarized to free up room.",  // en
        "📦 대화를 압축했습니다 (자동) — 이전 맥락을 요약해 컨텍스트를 줄였습니다.",  // ko
        "📦 บีบอัดบทสนทนาแล้ว (อัตโนมัติ) — สรุปบริบทก่อนหน้าเพื่อลดขนาดบริบท",  // th
        "📦 会話を圧縮しました (自動) — 以前の文脈を要約してコンテキストを減らしました。",  // ja
        "📦 已压缩对话 (自动) — 已总结之前的上下文以缩减其长度。",  // zh
        "📦 已壓縮對話 (自動) — 已摘要先前的脈絡以縮減其長度。",  // zh-hant
        "📦 Đã nén cuộc trò chuyện (tự động) — ngữ cảnh trước đó đã được tóm tắt để giảm dung lượng.",  // vi
        "📦 Percakapan dipadatkan (otomatis) — konteks sebelumnya diringkas agar lebih hemat.",  // id
        "📦 Conversación compactada (automática) — se resumió el contexto anterior para liberar espacio.",  // es
        "📦 Conversa compactada (automática) — o contexto anterior foi resumido para liberar espaço.",  // pt
        "📦 Unterhaltung komprimiert (automatisch) – der frühere Kontext wurde zusammengefasst, um Platz zu schaffen.",  // de
        "📦 Conversation compactée (automatique) — le contexte précédent a été résumé pour libérer de la place.",  // fr
        "📦 बातचीत संक्षिप्त की गई (स्वचालित) — जगह बचाने के लिए पिछले संदर्भ का सारांश बनाया गया।",  // hi
        "📦 تم ضغط المحادثة (تلقائي) — تم تلخيص السياق السابق لإفساح المجال.",  // ar
        "📦 Разговор сжат (автоматически) — предыдущий контекст кратко изложен, чтобы освободить место."}},  // ru
    {"cli.error.stdin_message", {
        "Couldn't send the message to Claude (its input closed and the session didn't restart).",  // en
        "Claude 에 메시지를 보내지 못했습니다(stdin 끊김 — 세션 재시작 실패).",  // ko
        "ส่งข้อความถึง Claude ไม่ได้ (อินพุตถูกตัด — เริ่มเซสชันใหม่ไม่สำเร็จ)",  // th
        "Claude にメッセージを送れませんでした（入力が切断 — セッションの再起動に失敗）。",  // ja
        "无法将消息发送给 Claude（输入已断开 — 会话重启失败）。",  // zh
        "無法將訊息傳送給 Claude（輸入已中斷 — 工作階段重新啟動失敗）。",  // zh-hant
        "Không gửi được tin nhắn tới Claude (đầu vào bị ngắt — khởi động lại phiên thất bại).",  // vi
        "Tidak dapat mengirim pesan ke Claude (input terputus — sesi gagal dimulai ulang).",  // id
        "No se pudo enviar el mensaje a Claude (su entrada se cerró y la sesión no se reinició).",  // es
        "Não foi possível enviar a mensagem ao Claude (a entrada foi fechada e a sessão não reiniciou).",  // pt
        "Die Nachricht konnte nicht an Claude gesendet werden (Eingabe geschlossen, Neustart der Sitzung fehlgeschlagen).",  // de
        "Impossible d’envoyer le message à Claude (son entrée est fermée et la session n’a pas redémarré).",  // fr
        "Claude को संदेश नहीं भेजा जा सका (इनपुट बंद — सत्र दोबारा शुरू नहीं हुआ)।",  // hi
        "تعذر إرسال الرسالة إلى Claude (انقطع الإدخال — فشلت إعادة تشغيل الجلسة).",  // ar
        "Не удалось отправить сообщение Claude (ввод закрыт — сеанс не перезапустился)."}},  // ru
    {"cli.error.claude_start", {
        "Couldn't start Claude, so the message wasn't sent: {v}",  // en
        "Claude 를 시작하지 못해 메시지를 보내지 못했습니다: {v}",  // ko
        "เริ่ม Claude ไม่ได้ จึงไม่ได้ส่งข้อความ: {v}",  // th
        "Claude を起動できず、メッセージを送れませんでした: {v}",  // ja
        "无法启动 Claude，消息未发送：{v}",  // zh
        "無法啟動 Claude，訊息未傳送：{v}",  // zh-hant
        "Không khởi động được Claude nên tin nhắn chưa được gửi: {v}",  // vi
        "Claude tidak dapat dimulai, jadi pesan tidak terkirim: {v}",  // id
        "No se pudo iniciar Claude, así que el mensaje no se envió: {v}",  // es
        "Não foi possível iniciar o Claude, então a mensagem não foi enviada: {v}",  // pt
        "Claude konnte nicht gestartet werden, die Nachricht wurde nicht gesendet: {v}",  // de
        "Impossible de démarrer Claude, le message n’a donc pas été envoyé : {v}",  // fr
        "Claude शुरू नहीं हो सका, इसलिए संदेश नहीं भेजा गया: {v}",  // hi
        "تعذر تشغيل Claude، لذا لم تُرسل الرسالة: {v}",  // ar
        "Не удалось запустить Claude, поэтому сообщение не отправлено: {v}"}},  // ru
    {"cli.unsent_returned", {
        "↩ The message that wasn't sent is back in the composer",  // en
        "↩ 보내지 못한 메시지를 입력창으로 되돌렸습니다",  // ko
        "↩ ข้อความที่ส่งไม่ได้กลับไปอยู่ในช่องพิมพ์แล้ว",  // th
        "↩ 送れなかったメッセージを入力欄に戻しました",  // ja
        "↩ 未发送的消息已放回输入框",  // zh
        "↩ 未傳送的訊息已放回輸入框",  // zh-hant
        "↩ Tin nhắn chưa gửi được đã được đưa lại vào ô soạn",  // vi
        "↩ Pesan yang tidak terkirim dikembalikan ke kotak tulis",  // id
        "↩ El mensaje que no se envió volvió al cuadro de texto",  // es
        "↩ A mensagem que não foi enviada voltou para a caixa de texto",  // pt
        "↩ Die nicht gesendete Nachricht steht wieder im Eingabefeld",  // de
        "↩ Le message non envoyé est revenu dans la zone de saisie",  // fr
        "↩ जो संदेश नहीं भेजा गया, वह वापस लिखने के बॉक्स में है",  // hi
        "↩ عادت الرسالة التي لم تُرسل إلى مربع الكتابة",  // ar
        "↩ Неотправленное сообщение возвращено в поле ввода"}},  // ru
    {"cli.error.stdin_permission", {
        "Couldn't pass the permission answer to Claude (its input closed). Try again.",  // en
        "권한 응답을 Claude 에 전달하지 못했습니다(stdin 끊김). 다시 시도하세요.",  // ko
        "ส่งคำตอบสิทธิ์ถึง Claude ไม่ได้ (อินพุตถูกตัด) ลองอีกครั้ง",  // th
        "権限の応答を Claude に渡せませんでした（入力が切断）。もう一度お試しください。",  // ja
        "无法将权限答复传给 Claude（输入已断开）。请重试。",  // zh
        "無法將權限回覆傳給 Claude（輸入已中斷）。請再試一次。",  // zh-hant
        "Không chuyển được câu trả lời quyền tới Claude (đầu vào bị ngắt). Hãy thử lại.",  // vi
        "Tidak dapat meneruskan jawaban izin ke Claude (input terputus). Coba lagi.",  // id
        "No se pudo pasar la respuesta de permiso a Claude (su entrada se cerró). Inténtalo de nuevo.",  // es
        "Não foi possível passar a resposta de permissão ao Claude (a entrada foi fechada). Tente novamente.",  // pt
        "Die Berechtigungsantwort konnte nicht an Claude übergeben werden (Eingabe geschlossen). Versuche es erneut.",  // de
        "Impossible de transmettre la réponse d’autorisation à Claude (son entrée est fermée). Réessayez.",  // fr
        "अनुमति का उत्तर Claude तक नहीं पहुँचा (इनपुट बंद)। फिर से कोशिश करें।",  // hi
        "تعذر تمرير رد الإذن إلى Claude (انقطع الإدخال). حاول مرة أخرى.",  // ar
        "Не удалось передать Claude ответ о разрешении (ввод закрыт). Попробуйте ещё раз."}},  // ru
    {"cli.error.stdin_answer", {
        "Couldn't pass the answer to Claude (its input closed). Try again.",  // en
        "답변을 Claude 에 전달하지 못했습니다(stdin 끊김). 다시 시도하세요.",  // ko
        "ส่งคำตอบถึง Claude ไม่ได้ (อินพุตถูกตัด) ลองอีกครั้ง",  // th
        "回答を Claude に渡せませんでした（入力が切断）。もう一度お試しください。",  // ja
        "无法将回答传给 Claude（输入已断开）。请重试。",  // zh
        "無法將回答傳給 Claude（輸入已中斷）。請再試一次。",  // zh-hant
        "Không chuyển được câu trả lời tới Claude (đầu vào bị ngắt). Hãy thử lại.",  // vi
        "Tidak dapat meneruskan jawaban ke Claude (input terputus). Coba lagi.",  // id
        "No se pudo pasar la respuesta a Claude (su entrada se cerró). Inténtalo de nuevo.",  // es
        "Não foi possível passar a resposta ao Claude (a entrada foi fechada). Tente novamente.",  // pt
        "Die Antwort konnte nicht an Claude übergeben werden (Eingabe geschlossen). Versuche es erneut.",  // de
        "Impossible de transmettre la réponse à Claude (son entrée est fermée). Réessayez.",  // fr
        "उत्तर Claude तक नहीं पहुँचा (इनपुट बंद)। फिर से कोशिश करें।",  // hi
        "تعذر تمرير الإجابة إلى Claude (انقطع الإدخال). حاول مرة أخرى.",  // ar
        "Не удалось передать ответ Claude (ввод закрыт). Попробуйте ещё раз."}},  // ru
    {"cli.error.codex_start", {
        "Couldn't run codex: {v}",  // en
        "codex 실행 실패: {v}",  // ko
        "เรียกใช้ codex ไม่สำเร็จ: {v}",  // th
        "codex を実行できませんでした: {v}",  // ja
        "无法运行 codex：{v}",  // zh
        "無法執行 codex：{v}",  // zh-hant
        "Không chạy được codex: {v}",  // vi
        "Gagal menjalankan codex: {v}",  // id
        "No se pudo ejecutar codex: {v}",  // es
        "Não foi possível executar o codex: {v}",  // pt
        "codex konnte nicht gestartet werden: {v}",  // de
        "Impossible de lancer codex : {v}",  // fr
        "codex नहीं चल सका: {v}",  // hi
        "تعذر تشغيل codex: {v}",  // ar
        "Не удалось запустить codex: {v}"}},  // ru
    {"cli.error.session_ended", {
        "Session ended",  // en
        "세션 종료됨",  // ko
        "เซสชันสิ้นสุดแล้ว",  // th
        "セッションが終了しました",  // ja
        "会话已结束",  // zh
        "工作階段已結束",  // zh-hant
        "Phiên đã kết thúc",  // vi
        "Sesi berakhir",  // id
        "La sesión terminó",  // es
        "A sessão terminou",  // pt
        "Sitzung beendet",  // de
        "Session terminée",  // fr
        "सत्र समाप्त हो गया",  // hi
        "انتهت الجلسة",  // ar
        "Сеанс завершён"}},  // ru
    {"cli.error.session_ended_code", {
        "Session ended (exit code {v})",  // en
        "세션 종료됨 (종료 코드 {v})",  // ko
        "เซสชันสิ้นสุดแล้ว (รหัสออก {v})",  // th
        "セッションが終了しました (終了コード {v})",  // ja
        "会话已结束（退出码 {v}）",  // zh
        "工作階段已結束（結束代碼 {v}）",  // zh-hant
        "Phiên đã kết thúc (mã thoát {v})",  // vi
        "Sesi berakhir (kode keluar {v})",  // id
        "La sesión terminó (código de salida {v})",  // es
        "A sessão terminou (código de saída {v})",  // pt
        "Sitzung beendet (Exit-Code {v})",  // de
        "Session terminée (code de sortie {v})",  // fr
        "सत्र समाप्त हो गया (निकास कोड {v})",  // hi
        "انتهت الجلسة (رمز الخروج {v})",  // ar
        "Сеанс завершён (код выхода {v})"}},  // ru
    {"cli.error.session_ended_signal", {
        "Session ended (signal {v})",  // en
        "세션 종료됨 (시그널 {v})",  // ko
        "เซสชันสิ้นสุดแล้ว (สัญญาณ {v})",  // th
        "セッションが終了しました (シグナル {v})",  // ja
        "会话已结束（信号 {v}）",  // zh
        "工作階段已結束（訊號 {v}）",  // zh-hant
        "Phiên đã kết thúc (tín hiệu {v})",  // vi
        "Sesi berakhir (sinyal {v})",  // id
        "La sesión terminó (señal {v})",  // es
        "A sessão terminou (sinal {v})",  // pt
        "Sitzung beendet (Signal {v})",  // de
        "Session terminée (signal {v})",  // fr
        "सत्र समाप्त हो गया (सिग्नल {v})",  // hi
        "انتهت الجلسة (الإشارة {v})",  // ar
        "Сеанс завершён (сигнал {v})"}},  // ru
    {"cli.tls_warning", {
        "⚠️ {v}: the TLS root certificates can't be found, so connecting keeps failing. Start the app from a terminal (to inherit the shell's PATH and certificates) or reinstall the CLI.",  // en
        "⚠️ {v}: TLS 루트 인증서를 찾지 못해 연결에 반복 실패합니다. 앱을 터미널에서 실행하거나(쉘 PATH·인증서 상속) CLI 를 재설치해 보세요.",  // ko
        "⚠️ {v}: ไม่พบใบรับรองราก TLS จึงเชื่อมต่อล้มเหลวซ้ำ ๆ ลองเปิดแอปจากเทอร์มินัล (เพื่อรับ PATH และใบรับรองของเชลล์) หรือติดตั้ง CLI ใหม่",  // th
        "⚠️ {v}: TLS ルート証明書が見つからず、接続が繰り返し失敗しています。ターミナルからアプリを起動する（シェルの PATH と証明書を引き継ぐ）か、CLI を再インストールしてください。",  // ja
        "⚠️ {v}：找不到 TLS 根证书，连接反复失败。请从终端启动应用（以继承 shell 的 PATH 和证书），或重新安装 CLI。",  // zh
        "⚠️ {v}：找不到 TLS 根憑證，連線反覆失敗。請從終端機啟動 App（以繼承 shell 的 PATH 與憑證），或重新安裝 CLI。",  // zh-hant
        "⚠️ {v}: không tìm thấy chứng chỉ gốc TLS nên kết nối liên tục thất bại. Hãy mở ứng dụng từ terminal (để kế thừa PATH và chứng chỉ của shell) hoặc cài lại CLI.",  // vi
        "⚠️ {v}: sertifikat akar TLS tidak ditemukan sehingga koneksi terus gagal. Jalankan aplikasi dari terminal (agar mewarisi PATH dan sertifikat shell) atau pasang ulang CLI.",  // id
        "⚠️ {v}: no se encuentran los certificados raíz TLS y la conexión falla una y otra vez. Abre la app desde una terminal (para heredar el PATH y los certificados del shell) o reinstala la CLI.",  // es
        "⚠️ {v}: os certificados raiz TLS não foram encontrados, e a conexão falha repetidamente. Abra o app pelo terminal (para herdar o PATH e os certificados do shell) ou reinstale a CLI.",  // pt
        "⚠️ {v}: Die TLS-Stammzertifikate wurden nicht gefunden, daher schlägt die Verbindung immer wieder fehl. Starte die App aus einem Terminal (um PATH und Zertifikate der Shell zu erben) oder installiere die CLI neu.",  // de
        "⚠️ {v} : les certificats racine TLS sont introuvables, la connexion échoue sans cesse. Lancez l’app depuis un terminal (pour hériter du PATH et des certificats du shell) ou réinstallez la CLI.",  // fr
        "⚠️ {v}: TLS रूट प्रमाणपत्र नहीं मिले, इसलिए कनेक्शन बार-बार विफल हो रहा है। ऐप को टर्मिनल से चलाएँ (ताकि शेल का PATH और प्रमाणपत्र मिलें) या CLI फिर से इंस्टॉल करें।",  // hi
        "⚠️ {v}: تعذر العثور على شهادات TLS الجذرية، لذا يفشل الاتصال مرارًا. شغّل التطبيق من الطرفية (ليرث PATH وشهادات الصدفة) أو أعد تثبيت CLI.",  // ar
        "⚠️ {v}: не найдены корневые сертификаты TLS, поэтому подключение раз за разом не удаётся. Запустите приложение из терминала (чтобы унаследовать PATH и сертификаты оболочки) или переустановите CLI."}},  // ru
    {"perm.mode.default", {
        "Ask first",  // en
        "기본승인",  // ko
        "ถามก่อน",  // th
        "確認してから",  // ja
        "先询问",  // zh
        "先詢問",  // zh-hant
        "Hỏi trước",  // vi
        "Tanya dulu",  // id
        "Preguntar antes",  // es
        "Perguntar antes",  // pt
        "Erst fragen",  // de
        "Demander d’abord",  // fr
        "पहले पूछें",  // hi
        "اسأل أولًا",  // ar
        "Спрашивать"}},  // ru
    {"perm.mode.accept_edits", {
        "Edits allowed",  // en
        "편집허용",  // ko
        "อนุญาตการแก้ไข",  // th
        "編集を許可",  // ja
        "允许编辑",  // zh
        "允許編輯",  // zh-hant
        "Cho phép sửa",  // vi
        "Izinkan edit",  // id
        "Ediciones permitidas",  // es
        "Edições permitidas",  // pt
        "Bearbeiten erlaubt",  // de
        "Modifications autorisées",  // fr
        "संपादन की अनुमति",  // hi
        "التعديل مسموح",  // ar
        "Правки разрешены"}},  // ru
    {"perm.mode.bypass", {
        "All allowed",  // en
        "전체허용",  // ko
        "อนุญาตทั้งหมด",  // th
        "すべて許可",  // ja
        "全部允许",  // zh
        "全部允許",  // zh-hant
        "Cho phép tất cả",  // vi
        "Izinkan semua",  // id
        "Todo permitido",  // es
        "Tudo permitido",  // pt
        "Alles erlaubt",  // de
        "Tout autorisé",  // fr
        "सब की अनुमति",  // hi
        "الكل مسموح",  // ar
        "Всё разрешено"}},  // ru
    {"perm.mode.plan", {
        "Plan (read)",  // en
        "계획(읽기)",  // ko
        "วางแผน (อ่าน)",  // th
        "計画（読み取り）",  // ja
        "计划（只读）",  // zh
        "計畫（唯讀）",  // zh-hant
        "Kế hoạch (đọc)",  // vi
        "Rencana (baca)",  // id
        "Plan (lectura)",  // es
        "Plano (leitura)",  // pt
        "Plan (lesen)",  // de
        "Plan (lecture)",  // fr
        "योजना (पढ़ना)",  // hi
        "خطة (قراءة)",  // ar
        "План (чтение)"}},  // ru
    {"perm.mode.read_only", {
        "Read-only",  // en
        "읽기전용",  // ko
        "อ่านอย่างเดียว",  // th
        "読み取り専用",  // ja
        "只读",  // zh
        "唯讀",  // zh-hant
        "Chỉ đọc",  // vi
        "Hanya baca",  // id
        "Solo lectura",  // es
        "Somente leitura",  // pt
        "Nur lesen",  // de
        "Lecture seule",  // fr
        "केवल पढ़ना",  // hi
        "للقراءة فقط",  // ar
        "Только чтение"}},  // ru
    {"perm.mode.workspace_write", {
        "Workspace write",  // en
        "작업영역쓰기",  // ko
        "เขียนในพื้นที่งาน",  // th
        "ワークスペース書き込み",  // ja
        "工作区可写",  // zh
        "工作區可寫",  // zh-hant
        "Ghi trong không gian làm việc",  // vi
        "Tulis di ruang kerja",  // id
        "Escritura en el área de trabajo",  // es
        "Escrita no espaço de trabalho",  // pt
        "Arbeitsbereich schreiben",  // de
        "Écriture dans l’espace de travail",  // fr
        "वर्कस्पेस में लिखना",  // hi
        "الكتابة في مساحة العمل",  // ar
        "Запись в рабочей области"}},  // ru
    {"perm.mode.full_access", {
        "Full access",  // en
        "전체접근",  // ko
        "เข้าถึงทั้งหมด",  // th
        "フルアクセス",  // ja
        "完全访问",  // zh
        "完全存取",  // zh-hant
        "Toàn quyền truy cập",  // vi
        "Akses penuh",  // id
        "Acceso total",  // es
        "Acesso total",  // pt
        "Vollzugriff",  // de
        "Accès complet",  // fr
        "पूरी पहुँच",  // hi
        "وصول كامل",  // ar
        "Полный доступ"}},  // ru
    {"account.save.bad_token", {
        "The account token is malformed (it holds a line break) and was not saved",  // en
        "account 토큰 형식 오류(줄바꿈 포함) — 저장하지 않음",  // ko
        "โทเค็นบัญชีมีรูปแบบผิด (มีการขึ้นบรรทัดใหม่) จึงไม่ได้บันทึก",  // th
        "アカウントのトークンの形式が不正です（改行を含む）。保存していません",  // ja
        "账户令牌格式错误（含换行），未保存",  // zh
        "帳戶權杖格式錯誤（含換行），未儲存",  // zh-hant
        "Mã thông báo tài khoản sai định dạng (có ngắt dòng) nên không được lưu",  // vi
        "Token akun salah format (berisi pemisah baris) dan tidak disimpan",  // id
        "El token de la cuenta no es válido (contiene un salto de línea) y no se guardó",  // es
        "O token da conta é inválido (contém uma quebra de linha) e não foi salvo",  // pt
        "Das Konto-Token ist fehlerhaft (enthält einen Zeilenumbruch) und wurde nicht gespeichert",  // de
        "Le jeton du compte est mal formé (il contient un saut de ligne) et n’a pas été enregistré",  // fr
        "खाते का टोकन गलत है (उसमें लाइन ब्रेक है), इसलिए सहेजा नहीं गया",  // hi
        "رمز الحساب غير صالح (يحتوي على فاصل أسطر) ولم يُحفظ",  // ar
        "Токен учётной записи повреждён (содержит перевод строки) и не сохранён"}},  // ru
    {"account.save.folder_failed", {
        "Couldn't create the account folder",  // en
        "account 디렉터리 생성 실패",  // ko
        "สร้างโฟลเดอร์บัญชีไม่สำเร็จ",  // th
        "アカウントのフォルダーを作成できませんでした",  // ja
        "无法创建账户文件夹",  // zh
        "無法建立帳戶資料夾",  // zh-hant
        "Không tạo được thư mục tài khoản",  // vi
        "Gagal membuat folder akun",  // id
        "No se pudo crear la carpeta de la cuenta",  // es
        "Não foi possível criar a pasta da conta",  // pt
        "Der Kontoordner konnte nicht angelegt werden",  // de
        "Impossible de créer le dossier du compte",  // fr
        "खाते का फ़ोल्डर नहीं बन सका",  // hi
        "تعذر إنشاء مجلد الحساب",  // ar
        "Не удалось создать папку учётной записи"}},  // ru
    {"account.save.temp_failed", {
        "Couldn't write the account's temporary file",  // en
        "account 임시파일 쓰기 실패",  // ko
        "เขียนไฟล์ชั่วคราวของบัญชีไม่สำเร็จ",  // th
        "アカウントの一時ファイルを書き込めませんでした",  // ja
        "无法写入账户临时文件",  // zh
        "無法寫入帳戶暫存檔",  // zh-hant
        "Không ghi được tệp tạm của tài khoản",  // vi
        "Gagal menulis berkas sementara akun",  // id
        "No se pudo escribir el archivo temporal de la cuenta",  // es
        "Não foi possível gravar o arquivo temporário da conta",  // pt
        "Die temporäre Kontodatei konnte nicht geschrieben werden",  // de
        "Impossible d’écrire le fichier temporaire du compte",  // fr
        "खाते की अस्थायी फ़ाइल नहीं लिखी जा सकी",  // hi
        "تعذرت كتابة الملف المؤقت للحساب",  // ar
        "Не удалось записать временный файл учётной записи"}},  // ru
    {"account.save.rename_failed", {
        "Couldn't move account.json into place",  // en
        "account.json rename 실패",  // ko
        "ย้าย account.json เข้าที่ไม่สำเร็จ",  // th
        "account.json を所定の場所に移せませんでした",  // ja
        "无法将 account.json 移到位",  // zh
        "無法將 account.json 移到定位",  // zh-hant
        "Không đưa được account.json vào đúng chỗ",  // vi
        "Gagal memindahkan account.json ke tempatnya",  // id
        "No se pudo colocar account.json en su sitio",  // es
        "Não foi possível colocar account.json no lugar",  // pt
        "account.json konnte nicht an seinen Platz verschoben werden",  // de
        "Impossible de mettre account.json en place",  // fr
        "account.json को उसकी जगह नहीं रखा जा सका",  // hi
        "تعذر نقل account.json إلى مكانه",  // ar
        "Не удалось переместить account.json на место"}},  // ru
    {"session.default_label", {
        "New session {n}",  // en
        "새 세션 {n}",  // ko
        "เซสชันใหม่ {n}",  // th
        "新しいセッション {n}",  // ja
        "新会话 {n}",  // zh
        "新工作階段 {n}",  // zh-hant
        "Phiên mới {n}",  // vi
        "Sesi baru {n}",  // id
        "Nueva sesión {n}",  // es
        "Nova sessão {n}",  // pt
        "Neue Sitzung {n}",  // de
        "Nouvelle session {n}",  // fr
        "नया सत्र {n}",  // hi
        "جلسة جديدة {n}",  // ar
        "Новый сеанс {n}"}},  // ru
    {"perm.note.approved", {
        "✓ Approved — running: {v}",  // en
        "✓ 승인됨 — 실행: {v}",  // ko
        "✓ อนุมัติแล้ว — กำลังรัน: {v}",  // th
        "✓ 承認済み — 実行: {v}",  // ja
        "✓ 已批准 — 运行：{v}",  // zh
        "✓ 已核准 — 執行：{v}",  // zh-hant
        "✓ Đã duyệt — đang chạy: {v}",  // vi
        "✓ Disetujui — menjalankan: {v}",  // id
        "✓ Aprobado — ejecutando: {v}",  // es
        "✓ Aprovado — executando: {v}",  // pt
        "✓ Genehmigt – wird ausgeführt: {v}",  // de
        "✓ Approuvé — exécution : {v}",  // fr
        "✓ स्वीकृत — चल रहा है: {v}",  // hi
        "✓ تمت الموافقة — قيد التشغيل: {v}",  // ar
        "✓ Одобрено — выполняется: {v}"}},  // ru
    {"perm.note.denied", {
        "✕ Denied: {v}",  // en
        "✕ 거부됨: {v}",  // ko
        "✕ ปฏิเสธแล้ว: {v}",  // th
        "✕ 拒否しました: {v}",  // ja
        "✕ 已拒绝：{v}",  // zh
        "✕ 已拒絕：{v}",  // zh-hant
        "✕ Đã từ chối: {v}",  // vi
        "✕ Ditolak: {v}",  // id
        "✕ Denegado: {v}",  // es
        "✕ Negado: {v}",  // pt
        "✕ Abgelehnt: {v}",  // de
        "✕ Refusé : {v}",  // fr
        "✕ अस्वीकृत: {v}",  // hi
        "✕ مرفوض: {v}",  // ar
        "✕ Отклонено: {v}"}},  // ru
    {"git.today.none", {
        "No commits today",  // en
        "오늘 커밋 없음",  // ko
        "วันนี้ยังไม่มีคอมมิต",  // th
        "今日のコミットはありません",  // ja
        "今天没有提交",  // zh
        "今天沒有提交",  // zh-hant
        "Hôm nay chưa có commit",  // vi
        "Belum ada commit hari ini",  // id
        "Hoy no hay commits",  // es
        "Nenhum commit hoje",  // pt
        "Heute keine Commits",  // de
        "Aucun commit aujourd’hui",  // fr
        "आज कोई कमिट नहीं",  // hi
        "لا توجد إيداعات اليوم",  // ar
        "Сегодня коммитов нет"}},  // ru
    {"git.today.unknown", {
        "Today's commits could not be read in time",  // en
        "오늘 커밋을 제때 읽지 못했습니다",  // ko
        "อ่านคอมมิตของวันนี้ไม่ทันเวลา",  // th
        "今日のコミットを時間内に読み取れませんでした",  // ja
        "未能及时读取今天的提交",  // zh
        "未能及時讀取今天的提交",  // zh-hant
        "Không đọc được commit hôm nay kịp thời",  // vi
        "Commit hari ini tidak dapat dibaca tepat waktu",  // id
        "No se pudieron leer a tiempo los commits de hoy",  // es
        "Não foi possível ler a tempo os commits de hoje",  // pt
        "Die heutigen Commits konnten nicht rechtzeitig gelesen werden",  // de
        "Impossible de lire à temps les commits d’aujourd’hui",  // fr
        "आज के कमिट समय पर नहीं पढ़े जा सके",  // hi
        "تعذّرت قراءة إيداعات اليوم في الوقت المحدد",  // ar
        "Не удалось вовремя прочитать сегодняшние коммиты"}},  // ru
    {"git.today.count", {
        "Commits today: {n}",  // en
        "오늘 커밋 {n}건",  // ko
        "วันนี้คอมมิต {n} รายการ",  // th
        "今日のコミット {n} 件",  // ja
        "今天提交 {n} 次",  // zh
        "今天提交 {n} 次",  // zh-hant
        "Hôm nay có {n} commit",  // vi
        "{n} commit hari ini",  // id
        "Commits de hoy: {n}",  // es
        "Commits de hoje: {n}",  // pt
        "Commits heute: {n}",  // de
        "Commits aujourd’hui : {n}",  // fr
        "आज {n} कमिट",  // hi
        "إيداعات اليوم: {n}",  // ar
        "Коммитов сегодня: {n}"}},  // ru
    {"git.type.other", {
        "other",  // en
        "기타",  // ko
        "อื่น ๆ",  // th
        "その他",  // ja
        "其他",  // zh
        "其他",  // zh-hant
        "khác",  // vi
        "lainnya",  // id
        "otros",  // es
        "outros",  // pt
        "sonstige",  // de
        "autres",  // fr
        "अन्य",  // hi
        "أخرى",  // ar
        "прочее"}},  // ru
    {"editor.save_failed", {
        "Couldn't save {name}: {reason}",  // en
        "{name} 저장 실패: {reason}",  // ko
        "บันทึก {name} ไม่ได้: {reason}",  // th
        "{name} を保存できませんでした: {reason}",  // ja
        "无法保存 {name}：{reason}",  // zh
        "無法儲存 {name}：{reason}",  // zh-hant
        "Không lưu được {name}: {reason}",  // vi
        "Tidak dapat menyimpan {name}: {reason}",  // id
        "No se pudo guardar {name}: {reason}",  // es
        "Não foi possível salvar {name}: {reason}",  // pt
        "{name} konnte nicht gespeichert werden: {reason}",  // de
        "Impossible d'enregistrer {name} : {reason}",  // fr
        "{name} सहेजा नहीं जा सका: {reason}",  // hi
        "تعذّر حفظ {name}: {reason}",  // ar
        "Не удалось сохранить {name}: {reason}"}},  // ru
    {"editor.line_cut_notice", {
        "…(this line has {n} characters: only its beginning is shown, read-only)",  // en
        "…(이 줄은 {n}자라 앞부분만 표시 — 읽기 전용)",  // ko
        "…(บรรทัดนี้มี {n} อักขระ: แสดงเพียงส่วนต้น อ่านอย่างเดียว)",  // th
        "…（この行は {n} 文字のため先頭のみ表示 — 読み取り専用）",  // ja
        "…（此行有 {n} 个字符，仅显示开头部分 — 只读）",  // zh
        "…（此行有 {n} 個字元，僅顯示開頭部分 — 唯讀）",  // zh-hant
        "…(dòng này có {n} ký tự: chỉ hiển thị phần đầu, chỉ đọc)",  // vi
        "…(baris ini berisi {n} karakter: hanya bagian awal yang ditampilkan, hanya baca)",  // id
        "…(esta línea tiene {n} caracteres: solo se muestra el principio, de solo lectura)",  // es
        "…(esta linha tem {n} caracteres: só o início é exibido, somente leitura)",  // pt
        "…(diese Zeile hat {n} Zeichen: nur ihr Anfang wird gezeigt, schreibgeschützt)",  // de
        "…(cette ligne compte {n} caractères : seul le début est affiché, en lecture seule)",  // fr
        "…(इस पंक्ति में {n} वर्ण हैं: केवल शुरुआत दिखाई गई है, केवल पढ़ने के लिए)",  // hi
        "…(يحتوي هذا السطر على {n} حرفًا: تُعرض بدايته فقط، للقراءة فقط)",  // ar
        "…(в этой строке {n} символов: показано только начало, только чтение)"}},  // ru
    {"editor.open_failed", {
        "Can't open {name}: {reason}",  // en
        "{name} 열 수 없음: {reason}",  // ko
        "เปิด {name} ไม่ได้: {reason}",  // th
        "{name} を開けません: {reason}",  // ja
        "无法打开 {name}：{reason}",  // zh
        "無法開啟 {name}：{reason}",  // zh-hant
        "Không mở được {name}: {reason}",  // vi
        "Tidak dapat membuka {name}: {reason}",  // id
        "No se puede abrir {name}: {reason}",  // es
        "Não é possível abrir {name}: {reason}",  // pt
        "{name} kann nicht geöffnet werden: {reason}",  // de
        "Impossible d'ouvrir {name} : {reason}",  // fr
        "{name} खोली नहीं जा सकती: {reason}",  // hi
        "تعذّر فتح {name}: {reason}",  // ar
        "Не удаётся открыть {name}: {reason}"}},  // ru
    {"editor.cut_notice", {
        "…(the file is too large: only its beginning is shown, read-only)",  // en
        "…(파일이 커서 일부만 표시 — 읽기 전용)",  // ko
        "…(ไฟล์ใหญ่เกินไป: แสดงเพียงส่วนต้น อ่านอย่างเดียว)",  // th
        "…（ファイルが大きすぎるため先頭のみ表示 — 読み取り専用）",  // ja
        "…（文件过大，仅显示开头部分 — 只读）",  // zh
        "…（檔案過大，僅顯示開頭部分 — 唯讀）",  // zh-hant
        "…(tệp quá lớn: chỉ hiển thị phần đầu, chỉ đọc)",  // vi
        "…(berkas terlalu besar: hanya bagian awal yang ditampilkan, hanya baca)",  // id
        "…(el archivo es demasiado grande: solo se muestra el principio, de solo lectura)",  // es
        "…(o arquivo é grande demais: só o início é exibido, somente leitura)",  // pt
        "…(die Datei ist zu groß: nur ihr Anfang wird gezeigt, schreibgeschützt)",  // de
        "…(le fichier est trop volumineux : seul le début est affiché, en lecture seule)",  // fr
        "…(फ़ाइल बहुत बड़ी है: केवल शुरुआत दिखाई गई है, केवल पढ़ने के लिए)",  // hi
        "…(الملف كبير جدًا: يُعرض بدايته فقط، للقراءة فقط)",  // ar
        "…(файл слишком большой: показано только начало, только чтение)"}},  // ru
    {"update.fail.download_request", {
        "Update download request failed",  // en
        "업데이트 다운로드 요청 실패",  // ko
        "คำขอดาวน์โหลดอัปเดตล้มเหลว",  // th
        "アップデートのダウンロード要求に失敗しました",  // ja
        "更新下载请求失败",  // zh
        "更新下載請求失敗",  // zh-hant
        "Yêu cầu tải bản cập nhật thất bại",  // vi
        "Permintaan unduhan pembaruan gagal",  // id
        "Falló la solicitud de descarga de la actualización",  // es
        "Falha na solicitação de download da atualização",  // pt
        "Anfrage zum Herunterladen des Updates fehlgeschlagen",  // de
        "Échec de la demande de téléchargement de la mise à jour",  // fr
        "अपडेट डाउनलोड अनुरोध विफल",  // hi
        "فشل طلب تنزيل التحديث",  // ar
        "Не удалось запросить загрузку обновления"}},  // ru
    {"update.fail.body_read", {
        "Reading the update failed",  // en
        "업데이트 본문 읽기 실패",  // ko
        "อ่านข้อมูลอัปเดตล้มเหลว",  // th
        "アップデートの読み込みに失敗しました",  // ja
        "读取更新内容失败",  // zh
        "讀取更新內容失敗",  // zh-hant
        "Đọc dữ liệu bản cập nhật thất bại",  // vi
        "Gagal membaca data pembaruan",  // id
        "Falló la lectura de la actualización",  // es
        "Falha ao ler a atualização",  // pt
        "Lesen des Updates fehlgeschlagen",  // de
        "Échec de la lecture de la mise à jour",  // fr
        "अपडेट पढ़ना विफल",  // hi
        "فشلت قراءة التحديث",  // ar
        "Не удалось прочитать обновление"}},  // ru
    {"update.fail.integrity", {
        "Update integrity check failed (sha256 mismatch) — the file may be damaged or tampered with, so it was not applied.",  // en
        "업데이트 무결성 검증 실패(sha256 불일치) — 손상되었거나 변조된 파일일 수 있어 적용을 중단했습니다.",  // ko
        "ตรวจสอบความสมบูรณ์ของอัปเดตล้มเหลว (sha256 ไม่ตรงกัน) — ไฟล์อาจเสียหายหรือถูกแก้ไข จึงหยุดการติดตั้ง",  // th
        "アップデートの整合性検証に失敗しました（sha256 不一致）— ファイルが破損または改ざんされている可能性があるため、適用を中止しました。",  // ja
        "更新完整性校验失败（sha256 不匹配）— 文件可能已损坏或被篡改，已停止应用。",  // zh
        "更新完整性驗證失敗（sha256 不符）— 檔案可能已損壞或遭竄改，已停止套用。",  // zh-hant
        "Kiểm tra tính toàn vẹn của bản cập nhật thất bại (sha256 không khớp) — tệp có thể bị hỏng hoặc bị sửa đổi nên đã dừng áp dụng.",  // vi
        "Pemeriksaan integritas pembaruan gagal (sha256 tidak cocok) — berkas mungkin rusak atau diubah, jadi penerapan dihentikan.",  // id
        "Falló la verificación de integridad de la actualización (sha256 no coincide): el archivo puede estar dañado o manipulado, así que no se aplicó.",  // es
        "Falha na verificação de integridade da atualização (sha256 não confere) — o arquivo pode estar danificado ou adulterado, por isso não foi aplicado.",  // pt
        "Integritätsprüfung des Updates fehlgeschlagen (sha256 stimmt nicht überein) – die Datei ist womöglich beschädigt oder manipuliert, daher wurde sie nicht angewendet.",  // de
        "Échec de la vérification d’intégrité de la mise à jour (sha256 différent) — le fichier est peut-être endommagé ou altéré, il n’a donc pas été appliqué.",  // fr
        "अपडेट की अखंडता जाँच विफल (sha256 मेल नहीं खाता) — फ़ाइल क्षतिग्रस्त या छेड़छाड़ की हुई हो सकती है, इसलिए लागू करना रोक दिया गया।",  // hi
        "فشل التحقق من سلامة التحديث (عدم تطابق sha256) — قد يكون الملف تالفًا أو معدَّلًا، لذا أُوقف تطبيقه.",  // ar
        "Проверка целостности обновления не пройдена (sha256 не совпадает) — файл может быть повреждён или подменён, поэтому применение остановлено."}},  // ru
    {"update.fail.apply", {
        "Could not apply: {v}",  // en
        "적용 실패: {v}",  // ko
        "ติดตั้งไม่สำเร็จ: {v}",  // th
        "適用に失敗しました: {v}",  // ja
        "应用失败：{v}",  // zh
        "套用失敗：{v}",  // zh-hant
        "Áp dụng thất bại: {v}",  // vi
        "Gagal menerapkan: {v}",  // id
        "No se pudo aplicar: {v}",  // es
        "Falha ao aplicar: {v}",  // pt
        "Anwenden fehlgeschlagen: {v}",  // de
        "Échec de l’application : {v}",  // fr
        "लागू करना विफल: {v}",  // hi
        "فشل التطبيق: {v}",  // ar
        "Не удалось применить: {v}"}},  // ru
    {"update.fail.no_install_folder", {
        "Installation folder not found",  // en
        "설치 폴더를 찾지 못함",  // ko
        "ไม่พบโฟลเดอร์ติดตั้ง",  // th
        "インストールフォルダーが見つかりません",  // ja
        "找不到安装文件夹",  // zh
        "找不到安裝資料夾",  // zh-hant
        "Không tìm thấy thư mục cài đặt",  // vi
        "Folder instalasi tidak ditemukan",  // id
        "No se encontró la carpeta de instalación",  // es
        "Pasta de instalação não encontrada",  // pt
        "Installationsordner nicht gefunden",  // de
        "Dossier d’installation introuvable",  // fr
        "इंस्टॉलेशन फ़ोल्डर नहीं मिला",  // hi
        "لم يُعثر على مجلد التثبيت",  // ar
        "Папка установки не найдена"}},  // ru
    {"update.fail.temp_folder", {
        "Could not create the update's temporary folder",  // en
        "업데이트 임시 폴더 생성 실패",  // ko
        "สร้างโฟลเดอร์ชั่วคราวของอัปเดตไม่สำเร็จ",  // th
        "アップデート用の一時フォルダーを作成できませんでした",  // ja
        "无法创建更新临时文件夹",  // zh
        "無法建立更新暫存資料夾",  // zh-hant
        "Không tạo được thư mục tạm cho bản cập nhật",  // vi
        "Gagal membuat folder sementara pembaruan",  // id
        "No se pudo crear la carpeta temporal de la actualización",  // es
        "Não foi possível criar a pasta temporária da atualização",  // pt
        "Temporärer Ordner für das Update konnte nicht angelegt werden",  // de
        "Impossible de créer le dossier temporaire de la mise à jour",  // fr
        "अपडेट का अस्थायी फ़ोल्डर नहीं बन सका",  // hi
        "تعذّر إنشاء المجلد المؤقت للتحديث",  // ar
        "Не удалось создать временную папку обновления"}},  // ru
    {"update.fail.installer_write", {
        "Could not write the installer",  // en
        "인스톨러 쓰기 실패",  // ko
        "เขียนตัวติดตั้งไม่สำเร็จ",  // th
        "インストーラーを書き込めませんでした",  // ja
        "无法写入安装程序",  // zh
        "無法寫入安裝程式",  // zh-hant
        "Không ghi được trình cài đặt",  // vi
        "Gagal menulis penginstal",  // id
        "No se pudo escribir el instalador",  // es
        "Não foi possível gravar o instalador",  // pt
        "Installationsprogramm konnte nicht geschrieben werden",  // de
        "Impossible d’écrire le programme d’installation",  // fr
        "इंस्टॉलर नहीं लिखा जा सका",  // hi
        "تعذّرت كتابة برنامج التثبيت",  // ar
        "Не удалось записать установщик"}},  // ru
    {"update.fail.restart", {
        "Could not restart: {v}",  // en
        "재시작 실패: {v}",  // ko
        "รีสตาร์ทไม่สำเร็จ: {v}",  // th
        "再起動に失敗しました: {v}",  // ja
        "重新启动失败：{v}",  // zh
        "重新啟動失敗：{v}",  // zh-hant
        "Khởi động lại thất bại: {v}",  // vi
        "Gagal memulai ulang: {v}",  // id
        "No se pudo reiniciar: {v}",  // es
        "Falha ao reiniciar: {v}",  // pt
        "Neustart fehlgeschlagen: {v}",  // de
        "Échec du redémarrage : {v}",  // fr
        "पुनः आरंभ विफल: {v}",  // hi
        "فشلت إعادة التشغيل: {v}",  // ar
        "Не удалось перезапустить: {v}"}},  // ru
    {"update.fail.script_write", {
        "Could not write the swap script",  // en
        "스왑 스크립트 쓰기 실패",  // ko
        "เขียนสคริปต์สลับไม่สำเร็จ",  // th
        "入れ替えスクリプトを書き込めませんでした",  // ja
        "无法写入替换脚本",  // zh
        "無法寫入替換指令碼",  // zh-hant
        "Không ghi được tập lệnh hoán đổi",  // vi
        "Gagal menulis skrip penukaran",  // id
        "No se pudo escribir el script de intercambio",  // es
        "Não foi possível gravar o script de troca",  // pt
        "Austauschskript konnte nicht geschrieben werden",  // de
        "Impossible d’écrire le script de remplacement",  // fr
        "स्वैप स्क्रिप्ट नहीं लिखी जा सकी",  // hi
        "تعذّرت كتابة نص الاستبدال البرمجي",  // ar
        "Не удалось записать скрипт замены"}},  // ru
    {"update.fail.helper_start", {
        "Could not start the swap helper",  // en
        "스왑 헬퍼 실행 실패",  // ko
        "เริ่มตัวช่วยสลับไม่สำเร็จ",  // th
        "入れ替えヘルパーを起動できませんでした",  // ja
        "无法启动替换助手",  // zh
        "無法啟動替換輔助程式",  // zh-hant
        "Không khởi chạy được trình hỗ trợ hoán đổi",  // vi
        "Gagal menjalankan pembantu penukaran",  // id
        "No se pudo iniciar el asistente de intercambio",  // es
        "Não foi possível iniciar o auxiliar de troca",  // pt
        "Austauschhelfer konnte nicht gestartet werden",  // de
        "Impossible de lancer l’assistant de remplacement",  // fr
        "स्वैप सहायक शुरू नहीं हो सका",  // hi
        "تعذّر تشغيل مساعد الاستبدال",  // ar
        "Не удалось запустить помощник замены"}},  // ru
    {"planner.unsaved_notice", {
        "Planner changes not saved yet: waiting for the planner file",  // en
        "플래너 변경이 아직 저장되지 않았습니다: 플래너 파일을 기다리는 중",  // ko
        "การเปลี่ยนแปลงในแพลนเนอร์ยังไม่ได้บันทึก: กำลังรอไฟล์แพลนเนอร์",  // th
        "プランナーの変更はまだ保存されていません: プランナーファイルを待っています",  // ja
        "计划器的更改尚未保存：正在等待计划器文件",  // zh
        "規劃器的變更尚未儲存：正在等待規劃器檔案",  // zh-hant
        "Thay đổi trong trình lập kế hoạch chưa được lưu: đang chờ tệp kế hoạch",  // vi
        "Perubahan perencana belum disimpan: menunggu berkas perencana",  // id
        "Cambios del planificador aún sin guardar: esperando el archivo del planificador",  // es
        "Alterações do planejador ainda não salvas: aguardando o arquivo do planejador",  // pt
        "Planer-Änderungen noch nicht gespeichert: warte auf die Planer-Datei",  // de
        "Modifications du planificateur pas encore enregistrées : en attente du fichier du planificateur",  // fr
        "प्लानर के बदलाव अभी सहेजे नहीं गए: प्लानर फ़ाइल की प्रतीक्षा",  // hi
        "لم تُحفظ تغييرات المخطط بعد: بانتظار ملف المخطط",  // ar
        "Изменения планировщика ещё не сохранены: ожидание файла планировщика"}},  // ru
    {"planner.refused.date", {
        "Not added: the date must be a real day as YYYY-MM-DD (years 0001–9999)",  // en
        "추가하지 않음: 날짜는 YYYY-MM-DD 형식의 실제 날짜여야 합니다(연도 0001~9999)",  // ko
        "ไม่ได้เพิ่ม: วันที่ต้องเป็นวันจริงในรูปแบบ YYYY-MM-DD (ปี 0001–9999)",  // th
        "追加していません: 日付は YYYY-MM-DD 形式の実在する日である必要があります(年は 0001~9999)",  // ja
        "未添加：日期必须是 YYYY-MM-DD 格式的真实日期（年份 0001–9999）",  // zh
        "未新增：日期必須是 YYYY-MM-DD 格式的真實日期（年份 0001–9999）",  // zh-hant
        "Chưa thêm: ngày phải là ngày có thật dạng YYYY-MM-DD (năm 0001–9999)",  // vi
        "Tidak ditambahkan: tanggal harus hari yang ada dalam bentuk YYYY-MM-DD (tahun 0001–9999)",  // id
        "No añadido: la fecha debe ser un día real como AAAA-MM-DD (años 0001–9999)",  // es
        "Não adicionado: a data deve ser um dia real no formato AAAA-MM-DD (anos 0001–9999)",  // pt
        "Nicht hinzugefügt: Das Datum muss ein echter Tag als JJJJ-MM-TT sein (Jahre 0001–9999)",  // de
        "Non ajouté : la date doit être un vrai jour au format AAAA-MM-JJ (années 0001–9999)",  // fr
        "नहीं जोड़ा गया: तारीख YYYY-MM-DD रूप में असली दिन होनी चाहिए (वर्ष 0001–9999)",  // hi
        "لم تتم الإضافة: يجب أن يكون التاريخ يومًا حقيقيًا بصيغة YYYY-MM-DD (السنوات 0001–9999)",  // ar
        "Не добавлено: дата должна быть настоящим днём в виде ГГГГ-ММ-ДД (годы 0001–9999)"}},  // ru
    {"planner.refused.time", {
        "Not added: the time must be HH:MM from 00:00 to 23:59",  // en
        "추가하지 않음: 시각은 00:00~23:59 사이의 HH:MM이어야 합니다",  // ko
        "ไม่ได้เพิ่ม: เวลาต้องเป็น HH:MM ตั้งแต่ 00:00 ถึง 23:59",  // th
        "追加していません: 時刻は 00:00~23:59 の HH:MM である必要があります",  // ja
        "未添加：时间必须是 00:00 到 23:59 之间的 HH:MM",  // zh
        "未新增：時間必須是 00:00 到 23:59 之間的 HH:MM",  // zh-hant
        "Chưa thêm: giờ phải là HH:MM từ 00:00 đến 23:59",  // vi
        "Tidak ditambahkan: waktu harus HH:MM dari 00:00 sampai 23:59",  // id
        "No añadido: la hora debe ser HH:MM entre 00:00 y 23:59",  // es
        "Não adicionado: a hora deve ser HH:MM entre 00:00 e 23:59",  // pt
        "Nicht hinzugefügt: Die Uhrzeit muss HH:MM von 00:00 bis 23:59 sein",  // de
        "Non ajouté : l’heure doit être HH:MM de 00:00 à 23:59",  // fr
        "नहीं जोड़ा गया: समय 00:00 से 23:59 तक HH:MM होना चाहिए",  // hi
        "لم تتم الإضافة: يجب أن يكون الوقت HH:MM من 00:00 إلى 23:59",  // ar
        "Не добавлено: время должно быть ЧЧ:ММ от 00:00 до 23:59"}},  // ru
    {"planner.refused.due", {
        "Not added: the due date after @ must be a real day as YYYY-MM-DD",  // en
        "추가하지 않음: @ 뒤의 마감일은 YYYY-MM-DD 형식의 실제 날짜여야 합니다",  // ko
        "ไม่ได้เพิ่ม: วันครบกำหนดหลัง @ ต้องเป็นวันจริงในรูปแบบ YYYY-MM-DD",  // th
        "追加していません: @ の後の期限は YYYY-MM-DD 形式の実在する日である必要があります",  // ja
        "未添加：@ 后的截止日期必须是 YYYY-MM-DD 格式的真实日期",  // zh
        "未新增：@ 後的截止日期必須是 YYYY-MM-DD 格式的真實日期",  // zh-hant
        "Chưa thêm: hạn sau @ phải là ngày có thật dạng YYYY-MM-DD",  // vi
        "Tidak ditambahkan: tenggat setelah @ harus hari yang ada dalam bentuk YYYY-MM-DD",  // id
        "No añadido: la fecha límite tras @ debe ser un día real como AAAA-MM-DD",  // es
        "Não adicionado: o prazo após @ deve ser um dia real no formato AAAA-MM-DD",  // pt
        "Nicht hinzugefügt: Das Fälligkeitsdatum nach @ muss ein echter Tag als JJJJ-MM-TT sein",  // de
        "Non ajouté : l’échéance après @ doit être un vrai jour au format AAAA-MM-JJ",  // fr
        "नहीं जोड़ा गया: @ के बाद की नियत तारीख YYYY-MM-DD रूप में असली दिन होनी चाहिए",  // hi
        "لم تتم الإضافة: يجب أن يكون موعد الاستحقاق بعد @ يومًا حقيقيًا بصيغة YYYY-MM-DD",  // ar
        "Не добавлено: срок после @ должен быть настоящим днём в виде ГГГГ-ММ-ДД"}},  // ru
    {"planner.refused.title", {
        "Not added: the title is empty",  // en
        "추가하지 않음: 제목이 비어 있습니다",  // ko
        "ไม่ได้เพิ่ม: ชื่อว่างเปล่า",  // th
        "追加していません: タイトルが空です",  // ja
        "未添加：标题为空",  // zh
        "未新增：標題為空",  // zh-hant
        "Chưa thêm: tiêu đề trống",  // vi
        "Tidak ditambahkan: judul kosong",  // id
        "No añadido: el título está vacío",  // es
        "Não adicionado: o título está vazio",  // pt
        "Nicht hinzugefügt: Der Titel ist leer",  // de
        "Non ajouté : le titre est vide",  // fr
        "नहीं जोड़ा गया: शीर्षक खाली है",  // hi
        "لم تتم الإضافة: العنوان فارغ",  // ar
        "Не добавлено: название пустое"}},  // ru
    {"planner.file_invalid", {
        "The planner file could not be read: a copy was kept beside it, and the planner shows what it read before",  // en
        "플래너 파일을 읽을 수 없습니다: 옆에 사본을 보존했고, 플래너는 전에 읽은 내용을 보여 줍니다",  // ko
        "อ่านไฟล์แพลนเนอร์ไม่ได้: เก็บสำเนาไว้ข้างไฟล์ และแพลนเนอร์แสดงสิ่งที่อ่านไว้ก่อนหน้า",  // th
        "プランナーファイルを読めません: 横にコピーを残し、プランナーは前に読んだ内容を表示しています",  // ja
        "无法读取计划器文件：已在旁边保留副本，计划器显示之前读取的内容",  // zh
        "無法讀取規劃器檔案：已在旁邊保留副本，規劃器顯示先前讀取的內容",  // zh-hant
        "Không đọc được tệp kế hoạch: đã giữ một bản sao bên cạnh, trình lập kế hoạch hiển thị nội dung đã đọc trước đó",  // vi
        "Berkas perencana tidak dapat dibaca: salinannya disimpan di sebelahnya, dan perencana menampilkan isi yang dibaca sebelumnya",  // id
        "No se pudo leer el archivo del planificador: se guardó una copia a su lado y el planificador muestra lo que leyó antes",  // es
        "Não foi possível ler o arquivo do planejador: uma cópia foi guardada ao lado e o planejador mostra o que leu antes",  // pt
        "Die Planer-Datei konnte nicht gelesen werden: Eine Kopie liegt daneben, der Planer zeigt den zuvor gelesenen Stand",  // de
        "Impossible de lire le fichier du planificateur : une copie a été gardée à côté, le planificateur montre ce qu’il avait lu avant",  // fr
        "प्लानर फ़ाइल पढ़ी नहीं जा सकी: उसके पास एक प्रति रखी गई है, और प्लानर पहले पढ़ी गई सामग्री दिखाता है",  // hi
        "تعذّرت قراءة ملف المخطط: حُفظت نسخة بجانبه، ويعرض المخطط ما قرأه من قبل",  // ar
        "Не удалось прочитать файл планировщика: рядом сохранена копия, планировщик показывает прочитанное ранее"}},  // ru
    {"planner.saving_on_exit", {
        "Saving planner changes…",  // en
        "플래너 변경을 저장하는 중…",  // ko
        "กำลังบันทึกการเปลี่ยนแปลงในแพลนเนอร์…",  // th
        "プランナーの変更を保存しています…",  // ja
        "正在保存计划器的更改…",  // zh
        "正在儲存規劃器的變更…",  // zh-hant
        "Đang lưu thay đổi trong trình lập kế hoạch…",  // vi
        "Menyimpan perubahan perencana…",  // id
        "Guardando los cambios del planificador…",  // es
        "Salvando as alterações do planejador…",  // pt
        "Planer-Änderungen werden gespeichert…",  // de
        "Enregistrement des modifications du planificateur…",  // fr
        "प्लानर के बदलाव सहेजे जा रहे हैं…",  // hi
        "جارٍ حفظ تغييرات المخطط…",  // ar
        "Сохранение изменений планировщика…"}},  // ru
    {"planner.kept_for_next_start", {
        "Planner changes could not be saved now: they are kept and applied at the next start",  // en
        "플래너 변경을 지금 저장하지 못했습니다: 보관해 두었다가 다음 시작 때 반영합니다",  // ko
        "บันทึกการเปลี่ยนแปลงในแพลนเนอร์ไม่ได้ในตอนนี้: เก็บไว้และจะนำไปใช้เมื่อเริ่มครั้งถัดไป",  // th
        "プランナーの変更を今は保存できませんでした: 保管して次回の起動時に反映します",  // ja
        "暂时无法保存计划器的更改：已保留，将在下次启动时应用",  // zh
        "暫時無法儲存規劃器的變更：已保留，將在下次啟動時套用",  // zh-hant
        "Chưa thể lưu thay đổi trong trình lập kế hoạch: đã giữ lại và sẽ áp dụng ở lần khởi động sau",  // vi
        "Perubahan perencana tidak dapat disimpan sekarang: disimpan dan diterapkan saat mulai berikutnya",  // id
        "No se pudieron guardar ahora los cambios del planificador: se conservan y se aplicarán al próximo inicio",  // es
        "Não foi possível salvar agora as alterações do planejador: ficam guardadas e serão aplicadas no próximo início",  // pt
        "Planer-Änderungen konnten jetzt nicht gespeichert werden: sie bleiben erhalten und werden beim nächsten Start übernommen",  // de
        "Impossible d'enregistrer maintenant les modifications du planificateur : elles sont conservées et appliquées au prochain démarrage",  // fr
        "प्लानर के बदलाव अभी सहेजे नहीं जा सके: इन्हें रखा गया है और अगली शुरुआत में लागू किया जाएगा",  // hi
        "تعذّر حفظ تغييرات المخطط الآن: تم الاحتفاظ بها وستُطبَّق عند التشغيل التالي",  // ar
        "Не удалось сохранить изменения планировщика сейчас: они сохранены и будут применены при следующем запуске"}},  // ru
    {"cli.line_dropped", {
        "A line of the agent's output was longer than the limit and was left out ({v} bytes)",  // en
        "에이전트 출력의 한 줄이 한도를 넘어 빠졌습니다 ({v} bytes)",  // ko
        "บรรทัดหนึ่งในผลลัพธ์ของเอเจนต์ยาวเกินขีดจำกัดจึงถูกตัดออก ({v} ไบต์)",  // th
        "エージェントの出力の 1 行が上限を超えたため省かれました（{v} バイト）",  // ja
        "智能体输出中有一行超出上限，已被略去（{v} 字节）",  // zh
        "代理輸出中有一行超出上限，已被略去（{v} 位元組）",  // zh-hant
        "Một dòng trong đầu ra của tác tử dài quá giới hạn nên đã bị bỏ qua ({v} byte)",  // vi
        "Satu baris keluaran agen melebihi batas dan dilewati ({v} byte)",  // id
        "Una línea de la salida del agente superaba el límite y se omitió ({v} bytes)",  // es
        "Uma linha da saída do agente passou do limite e foi omitida ({v} bytes)",  // pt
        "Eine Zeile der Agentenausgabe war länger als erlaubt und wurde ausgelassen ({v} Bytes)",  // de
        "Une ligne de la sortie de l’agent dépassait la limite et a été omise ({v} octets)",  // fr
        "एजेंट के आउटपुट की एक पंक्ति सीमा से लंबी थी और छोड़ दी गई ({v} बाइट)",  // hi
        "تجاوز سطر من مخرجات الوكيل الحد المسموح فحُذف ({v} بايت)",  // ar
        "Строка вывода агента превысила предел и была пропущена ({v} байт)"}},  // ru
    {"perm.position", {
        "Request {n} of {v}",  // en
        "요청 {n}/{v}",  // ko
        "คำขอ {n} จาก {v}",  // th
        "リクエスト {n}/{v}",  // ja
        "请求 {n}/{v}",  // zh
        "請求 {n}/{v}",  // zh-hant
        "Yêu cầu {n}/{v}",  // vi
        "Permintaan {n} dari {v}",  // id
        "Solicitud {n} de {v}",  // es
        "Pedido {n} de {v}",  // pt
        "Anfrage {n} von {v}",  // de
        "Demande {n} sur {v}",  // fr
        "अनुरोध {n} / {v}",  // hi
        "الطلب {n} من {v}",  // ar
        "Запрос {n} из {v}"}},  // ru
    {"cli.question.position", {
        "Question {n} of {v}",  // en
        "질문 {n}/{v}",  // ko
        "คำถาม {n} จาก {v}",  // th
        "質問 {n}/{v}",  // ja
        "问题 {n}/{v}",  // zh
        "問題 {n}/{v}",  // zh-hant
        "Câu hỏi {n}/{v}",  // vi
        "Pertanyaan {n} dari {v}",  // id
        "Pregunta {n} de {v}",  // es
        "Pergunta {n} de {v}",  // pt
        "Frage {n} von {v}",  // de
        "Question {n} sur {v}",  // fr
        "प्रश्न {n} / {v}",  // hi
        "السؤال {n} من {v}",  // ar
        "Вопрос {n} из {v}"}},  // ru
    {"cli.transcript.missing", {
        "The session “{v}” is gone: its file no longer exists",  // en
        "세션 “{v}”의 파일이 없어 목록에서 뺐습니다",  // ko
        "เซสชัน “{v}” ไม่มีแล้ว: ไม่พบไฟล์ของเซสชันนี้",  // th
        "セッション「{v}」のファイルがなくなっています",  // ja
        "会话“{v}”的文件已不存在",  // zh
        "工作階段「{v}」的檔案已不存在",  // zh-hant
        "Phiên “{v}” không còn: tệp của phiên đã mất",  // vi
        "Sesi “{v}” sudah tidak ada: filenya tidak ditemukan",  // id
        "La sesión «{v}» ya no existe: falta su archivo",  // es
        "A sessão “{v}” não existe mais: o arquivo sumiu",  // pt
        "Die Sitzung „{v}“ gibt es nicht mehr: ihre Datei fehlt",  // de
        "La session « {v} » n’existe plus : son fichier a disparu",  // fr
        "सत्र “{v}” अब नहीं है: उसकी फ़ाइल मौजूद नहीं",  // hi
        "الجلسة “{v}” لم تعد موجودة: ملفها غير موجود",  // ar
        "Сеанса «{v}» больше нет: его файл исчез"}},  // ru
    {"cli.transcript.unreadable", {
        "Couldn't load the session “{v}”: {p}",  // en
        "세션 “{v}”을(를) 불러올 수 없습니다: {p}",  // ko
        "โหลดเซสชัน “{v}” ไม่ได้: {p}",  // th
        "セッション「{v}」を読み込めません: {p}",  // ja
        "无法加载会话“{v}”:{p}",  // zh
        "無法載入工作階段「{v}」:{p}",  // zh-hant
        "Không tải được phiên “{v}”: {p}",  // vi
        "Tidak dapat memuat sesi “{v}”: {p}",  // id
        "No se pudo cargar la sesión «{v}»: {p}",  // es
        "Não foi possível carregar a sessão “{v}”: {p}",  // pt
        "Die Sitzung „{v}“ konnte nicht geladen werden: {p}",  // de
        "Impossible de charger la session « {v} » : {p}",  // fr
        "सत्र “{v}” लोड नहीं हो सका: {p}",  // hi
        "تعذّر تحميل الجلسة “{v}”: {p}",  // ar
        "Не удалось загрузить сеанс «{v}»: {p}"}},  // ru
    {"cli.transcript.invalid_line", {
        "Couldn't load the session “{v}”: line {p} of its file is damaged",  // en
        "세션 “{v}”을(를) 불러올 수 없습니다: 파일의 {p}번째 줄이 손상되었습니다",  // ko
        "โหลดเซสชัน “{v}” ไม่ได้: บรรทัดที่ {p} ของไฟล์เสียหาย",  // th
        "セッション「{v}」を読み込めません: ファイルの {p} 行目が壊れています",  // ja
        "无法加载会话“{v}”:文件第 {p} 行已损坏",  // zh
        "無法載入工作階段「{v}」:檔案第 {p} 行已損壞",  // zh-hant
        "Không tải được phiên “{v}”: dòng {p} của tệp bị hỏng",  // vi
        "Tidak dapat memuat sesi “{v}”: baris {p} pada filenya rusak",  // id
        "No se pudo cargar la sesión «{v}»: la línea {p} de su archivo está dañada",  // es
        "Não foi possível carregar a sessão “{v}”: a linha {p} do arquivo está danificada",  // pt
        "Die Sitzung „{v}“ konnte nicht geladen werden: Zeile {p} ihrer Datei ist beschädigt",  // de
        "Impossible de charger la session « {v} » : la ligne {p} de son fichier est endommagée",  // fr
        "सत्र “{v}” लोड नहीं हो सका: उसकी फ़ाइल की पंक्ति {p} खराब है",  // hi
        "تعذّر تحميل الجلسة “{v}”: السطر {p} من ملفها تالف",  // ar
        "Не удалось загрузить сеанс «{v}»: строка {p} его файла повреждена"}},  // ru
    {"status.waiting_session", {
        "⏳ “{v}” is waiting for your answer — open it",  // en
        "⏳ “{v}” 세션이 답을 기다립니다 — 눌러서 열기",  // ko
        "⏳ “{v}” กำลังรอคำตอบของคุณ — เปิดดู",  // th
        "⏳ 「{v}」があなたの回答を待っています — 開く",  // ja
        "⏳ “{v}”正在等待你的回答 — 打开",  // zh
        "⏳ 「{v}」正在等待你的回答 — 開啟",  // zh-hant
        "⏳ “{v}” đang chờ bạn trả lời — mở ra",  // vi
        "⏳ “{v}” menunggu jawaban Anda — buka",  // id
        "⏳ «{v}» espera tu respuesta — ábrela",  // es
        "⏳ “{v}” aguarda sua resposta — abrir",  // pt
        "⏳ „{v}“ wartet auf deine Antwort — öffnen",  // de
        "⏳ « {v} » attend votre réponse — ouvrir",  // fr
        "⏳ “{v}” आपके उत्तर की प्रतीक्षा में है — खोलें",  // hi
        "⏳ “{v}” ينتظر إجابتك — افتحها",  // ar
        "⏳ «{v}» ждёт вашего ответа — открыть"}},  // ru
    {"status.waiting_pane", {
        "⏳ {v} in pane {p} is waiting for your answer — show it",  // en
        "⏳ {v}({p}번 창)이 답을 기다립니다 — 눌러서 보기",  // ko
        "⏳ {v} ในบานที่ {p} กำลังรอคำตอบของคุณ — แสดง",  // th
        "⏳ {v}(ペイン {p})があなたの回答を待っています — 表示",  // ja
        "⏳ {v}(窗格 {p})正在等待你的回答 — 显示",  // zh
        "⏳ {v}(窗格 {p})正在等待你的回答 — 顯示",  // zh-hant
        "⏳ {v} ở khung {p} đang chờ bạn trả lời — hiện",  // vi
        "⏳ {v} di panel {p} menunggu jawaban Anda — tampilkan",  // id
        "⏳ {v} en el panel {p} espera tu respuesta — mostrar",  // es
        "⏳ {v} no painel {p} aguarda sua resposta — mostrar",  // pt
        "⏳ {v} in Bereich {p} wartet auf deine Antwort — anzeigen",  // de
        "⏳ {v} dans le volet {p} attend votre réponse — afficher",  // fr
        "⏳ {v} (पैन {p}) आपके उत्तर की प्रतीक्षा में है — दिखाएँ",  // hi
        "⏳ {v} في اللوحة {p} ينتظر إجابتك — اعرضها",  // ar
        "⏳ {v} в панели {p} ждёт вашего ответа — показать"}},  // ru
    {"status.other_window", {
        "in another window",  // en
        "다른 창",  // ko
        "ในหน้าต่างอื่น",  // th
        "別のウィンドウ",  // ja
        "在另一个窗口",  // zh
        "在另一個視窗",  // zh-hant
        "ở cửa sổ khác",  // vi
        "di jendela lain",  // id
        "en otra ventana",  // es
        "em outra janela",  // pt
        "in einem anderen Fenster",  // de
        "dans une autre fenêtre",  // fr
        "दूसरी विंडो में",  // hi
        "في نافذة أخرى",  // ar
        "в другом окне"}},  // ru
    {"perm.closed.stopped", {
        "🚫 Denied, the turn was stopped: {v}",  // en
        "🚫 중단되어 거부됨: {v}",  // ko
        "🚫 ถูกปฏิเสธ เพราะหยุดเทิร์นแล้ว: {v}",  // th
        "🚫 ターンを停止したため拒否: {v}",  // ja
        "🚫 已停止本轮，已拒绝：{v}",  // zh
        "🚫 已停止本輪，已拒絕：{v}",  // zh-hant
        "🚫 Đã từ chối vì lượt đã dừng: {v}",  // vi
        "🚫 Ditolak, giliran dihentikan: {v}",  // id
        "🚫 Denegado, se detuvo el turno: {v}",  // es
        "🚫 Negado, o turno foi interrompido: {v}",  // pt
        "🚫 Abgelehnt, der Durchgang wurde gestoppt: {v}",  // de
        "🚫 Refusé, le tour a été arrêté : {v}",  // fr
        "🚫 अस्वीकृत, टर्न रोक दिया गया: {v}",  // hi
        "🚫 رُفض، أُوقف الدور: {v}",  // ar
        "🚫 Отклонено, ход остановлен: {v}"}},  // ru
    {"perm.closed.ended", {
        "🚫 Denied without an answer, the agent's turn ended: {v}",  // en
        "🚫 에이전트의 턴이 끝나 응답 없이 거부됨: {v}",  // ko
        "🚫 ถูกปฏิเสธโดยไม่มีคำตอบ เพราะเทิร์นของเอเจนต์จบแล้ว: {v}",  // th
        "🚫 エージェントのターンが終わったため、回答なしで拒否: {v}",  // ja
        "🚫 智能体本轮已结束，未作答即拒绝：{v}",  // zh
        "🚫 代理本輪已結束，未作答即拒絕：{v}",  // zh-hant
        "🚫 Đã từ chối khi chưa trả lời vì lượt của tác tử đã kết thúc: {v}",  // vi
        "🚫 Ditolak tanpa jawaban, giliran agen berakhir: {v}",  // id
        "🚫 Denegado sin respuesta, terminó el turno del agente: {v}",  // es
        "🚫 Negado sem resposta, o turno do agente terminou: {v}",  // pt
        "🚫 Ohne Antwort abgelehnt, der Durchgang des Agenten ist beendet: {v}",  // de
        "🚫 Refusé sans réponse, le tour de l’agent est terminé : {v}",  // fr
        "🚫 बिना उत्तर अस्वीकृत, एजेंट का टर्न समाप्त हो गया: {v}",  // hi
        "🚫 رُفض دون رد، انتهى دور الوكيل: {v}",  // ar
        "🚫 Отклонено без ответа, ход агента завершён: {v}"}},  // ru
    {"cli.question.closed", {
        "❔ The question was closed unanswered, the agent's turn ended: {v}",  // en
        "❔ 에이전트의 턴이 끝나 질문이 답 없이 닫혔습니다: {v}",  // ko
        "❔ คำถามถูกปิดโดยไม่มีคำตอบ เพราะเทิร์นของเอเจนต์จบแล้ว: {v}",  // th
        "❔ エージェントのターンが終わったため、質問は未回答のまま閉じられました: {v}",  // ja
        "❔ 智能体本轮已结束，问题未作答即关闭：{v}",  // zh
        "❔ 代理本輪已結束，問題未作答即關閉：{v}",  // zh-hant
        "❔ Câu hỏi đã đóng khi chưa trả lời vì lượt của tác tử đã kết thúc: {v}",  // vi
        "❔ Pertanyaan ditutup tanpa jawaban, giliran agen berakhir: {v}",  // id
        "❔ La pregunta se cerró sin respuesta, terminó el turno del agente: {v}",  // es
        "❔ A pergunta foi fechada sem resposta, o turno do agente terminou: {v}",  // pt
        "❔ Die Frage wurde unbeantwortet geschlossen, der Durchgang des Agenten ist beendet: {v}",  // de
        "❔ La question a été fermée sans réponse, le tour de l’agent est terminé : {v}",  // fr
        "❔ प्रश्न बिना उत्तर बंद हो गया, एजेंट का टर्न समाप्त हो गया: {v}",  // hi
        "❔ أُغلق السؤال دون إجابة، انتهى دور الوكيل: {v}",  // ar
        "❔ Вопрос закрыт без ответа, ход агента завершён: {v}"}},  // ru
    {"cli.stop.killed", {
        "⚠️ {v} did not answer the stop and was ended",  // en
        "⚠️ {v}이(가) 중단 요청에 응답하지 않아 종료했습니다",  // ko
        "⚠️ {v} ไม่ตอบสนองต่อการหยุดจึงถูกปิด",  // th
        "⚠️ {v} が停止に応答しなかったため終了しました",  // ja
        "⚠️ {v} 未响应停止请求，已被结束",  // zh
        "⚠️ {v} 未回應停止請求，已被結束",  // zh-hant
        "⚠️ {v} không phản hồi lệnh dừng nên đã bị kết thúc",  // vi
        "⚠️ {v} tidak menanggapi penghentian dan diakhiri",  // id
        "⚠️ {v} no respondió a la detención y se cerró",  // es
        "⚠️ {v} não respondeu à interrupção e foi encerrado",  // pt
        "⚠️ {v} hat auf das Stoppen nicht reagiert und wurde beendet",  // de
        "⚠️ {v} n’a pas répondu à l’arrêt et a été fermé",  // fr
        "⚠️ {v} ने रोकने का उत्तर नहीं दिया, इसलिए उसे बंद किया गया",  // hi
        "⚠️ لم يستجب {v} للإيقاف فأُنهي",  // ar
        "⚠️ {v} не ответил на остановку и был завершён"}},  // ru
    {"queue.returned", {
        "↩ The waiting message is back in the composer",  // en
        "↩ 대기 중이던 메시지를 입력창으로 되돌렸습니다",  // ko
        "↩ ข้อความที่รออยู่กลับไปอยู่ในช่องพิมพ์แล้ว",  // th
        "↩ 待機中のメッセージを入力欄に戻しました",  // ja
        "↩ 等待中的消息已放回输入框",  // zh
        "↩ 等待中的訊息已放回輸入框",  // zh-hant
        "↩ Tin nhắn đang chờ đã được đưa lại vào ô soạn",  // vi
        "↩ Pesan yang menunggu dikembalikan ke kotak tulis",  // id
        "↩ El mensaje en espera volvió al cuadro de texto",  // es
        "↩ A mensagem em espera voltou para a caixa de texto",  // pt
        "↩ Die wartende Nachricht steht wieder im Eingabefeld",  // de
        "↩ Le message en attente est revenu dans la zone de saisie",  // fr
        "↩ प्रतीक्षारत संदेश वापस लिखने के बॉक्स में है",  // hi
        "↩ عادت الرسالة المنتظرة إلى مربع الكتابة",  // ar
        "↩ Ожидавшее сообщение возвращено в поле ввода"}},  // ru
    {"toast.settings_fell_back", {
        "Couldn't read the setting {v}: it was reset, every other setting kept",  // en
        "설정 {v} 값을 읽을 수 없어 기본값으로 되돌렸습니다 — 다른 설정은 그대로입니다",  // ko
        "อ่านการตั้งค่า {v} ไม่ได้ จึงคืนค่าเริ่มต้น การตั้งค่าอื่นยังคงเดิม",  // th
        "設定 {v} を読み取れなかったため既定値に戻しました。他の設定はそのままです",  // ja
        "无法读取设置 {v}，已恢复默认值，其他设置保持不变",  // zh
        "無法讀取設定 {v}，已恢復預設值，其他設定保持不變",  // zh-hant
        "Không đọc được cài đặt {v}: đã đặt lại, các cài đặt khác được giữ nguyên",  // vi
        "Pengaturan {v} tidak terbaca: dikembalikan ke bawaan, pengaturan lain tetap",  // id
        "No se pudo leer el ajuste {v}: se restableció; los demás ajustes se conservan",  // es
        "Não foi possível ler a configuração {v}: ela foi redefinida; as demais foram mantidas",  // pt
        "Die Einstellung {v} war nicht lesbar und wurde zurückgesetzt; alle anderen bleiben erhalten",  // de
        "Impossible de lire le réglage {v} : il a été réinitialisé, les autres sont conservés",  // fr
        "सेटिंग {v} पढ़ी नहीं जा सकी: उसे डिफ़ॉल्ट पर लौटाया गया, बाकी सेटिंग्स वैसी ही हैं",  // hi
        "تعذّرت قراءة الإعداد {v}: أُعيد إلى الافتراضي وبقيت الإعدادات الأخرى كما هي",  // ar
        "Не удалось прочитать настройку {v}: она сброшена, остальные настройки сохранены"}},  // ru
    {"toast.settings_fell_back_many", {
        "Couldn't read the settings {v}: they were reset, every other setting kept",  // en
        "설정 {v} 값을 읽을 수 없어 기본값으로 되돌렸습니다 — 다른 설정은 그대로입니다",  // ko
        "อ่านการตั้งค่า {v} ไม่ได้ จึงคืนค่าเริ่มต้น การตั้งค่าอื่นยังคงเดิม",  // th
        "設定 {v} を読み取れなかったため既定値に戻しました。他の設定はそのままです",  // ja
        "无法读取设置 {v}，已恢复默认值，其他设置保持不变",  // zh
        "無法讀取設定 {v}，已恢復預設值，其他設定保持不變",  // zh-hant
        "Không đọc được các cài đặt {v}: đã đặt lại, các cài đặt khác được giữ nguyên",  // vi
        "Pengaturan {v} tidak terbaca: dikembalikan ke bawaan, pengaturan lain tetap",  // id
        "No se pudieron leer los ajustes {v}: se restablecieron; los demás ajustes se conservan",  // es
        "Não foi possível ler as configurações {v}: elas foram redefinidas; as demais foram mantidas",  // pt
        "Die Einstellungen {v} waren nicht lesbar und wurden zurückgesetzt; alle anderen bleiben erhalten",  // de
        "Impossible de lire les réglages {v} : ils ont été réinitialisés, les autres sont conservés",  // fr
        "सेटिंग्स {v} पढ़ी नहीं जा सकीं: उन्हें डिफ़ॉल्ट पर लौटाया गया, बाकी सेटिंग्स वैसी ही हैं",  // hi
        "تعذّرت قراءة الإعدادات {v}: أُعيدت إلى الافتراضي وبقيت الإعدادات الأخرى كما هي",  // ar
        "Не удалось прочитать настройки {v}: они сброшены, остальные настройки сохранены"}},  // ru
    {"toast.settings_repeated", {
        "The settings file names {v} more than once: the last value is used, every other setting kept",  // en
        "설정 파일에 {v} 키가 여러 번 있어 마지막 값을 사용합니다 — 다른 설정은 그대로입니다",  // ko
        "ไฟล์การตั้งค่ามี {v} มากกว่าหนึ่งครั้ง จึงใช้ค่าสุดท้าย การตั้งค่าอื่นยังคงเดิม",  // th
        "設定ファイルに {v} が複数回あるため最後の値を使います。他の設定はそのままです",  // ja
        "设置文件中 {v} 出现了多次，已使用最后一个值，其他设置保持不变",  // zh
        "設定檔中 {v} 出現了多次，已使用最後一個值，其他設定保持不變",  // zh-hant
        "Tệp cài đặt có {v} nhiều lần: giá trị cuối cùng được dùng, các cài đặt khác được giữ nguyên",  // vi
        "Berkas pengaturan memuat {v} lebih dari sekali: nilai terakhir dipakai, pengaturan lain tetap",  // id
        "El archivo de ajustes nombra {v} más de una vez: se usa el último valor; los demás ajustes se conservan",  // es
        "O arquivo de configurações cita {v} mais de uma vez: o último valor é usado; as demais foram mantidas",  // pt
        "Die Einstellungsdatei nennt {v} mehrmals: der letzte Wert gilt, alle anderen bleiben erhalten",  // de
        "Le fichier de réglages cite {v} plus d'une fois : la dernière valeur est utilisée, les autres sont conservés",  // fr
        "सेटिंग्स फ़ाइल में {v} एक से अधिक बार है: अंतिम मान उपयोग किया गया, बाकी सेटिंग्स वैसी ही हैं",  // hi
        "يذكر ملف الإعدادات {v} أكثر من مرة: استُخدمت القيمة الأخيرة وبقيت الإعدادات الأخرى كما هي",  // ar
        "В файле настроек {v} указано несколько раз: используется последнее значение, остальные настройки сохранены"}},  // ru
    {"toast.settings_unreadable_kept", {
        "Couldn't read the settings file: the defaults are used, and what it held was kept as {v}",  // en
        "설정 파일을 읽을 수 없어 기본값을 사용합니다 — 원래 내용은 {v}에 보관했습니다",  // ko
        "อ่านไฟล์การตั้งค่าไม่ได้ จึงใช้ค่าเริ่มต้น และเก็บเนื้อหาเดิมไว้ที่ {v}",  // th
        "設定ファイルを読み取れなかったため既定値を使います。元の内容は {v} に保存しました",  // ja
        "无法读取设置文件，正在使用默认值，原内容已保存为 {v}",  // zh
        "無法讀取設定檔，正在使用預設值，原內容已保存為 {v}",  // zh-hant
        "Không đọc được tệp cài đặt: đang dùng mặc định, nội dung cũ được giữ tại {v}",  // vi
        "Berkas pengaturan tidak terbaca: bawaan dipakai, isinya disimpan sebagai {v}",  // id
        "No se pudo leer el archivo de ajustes: se usan los valores predeterminados y su contenido se guardó en {v}",  // es
        "Não foi possível ler o arquivo de configurações: os padrões são usados e o conteúdo foi guardado em {v}",  // pt
        "Die Einstellungsdatei war nicht lesbar: es gelten die Standardwerte, ihr Inhalt liegt in {v}",  // de
        "Impossible de lire le fichier de réglages : les valeurs par défaut sont utilisées, son contenu est conservé dans {v}",  // fr
        "सेटिंग्स फ़ाइल पढ़ी नहीं जा सकी: डिफ़ॉल्ट उपयोग हो रहे हैं, उसकी सामग्री {v} में रखी गई है",  // hi
        "تعذّرت قراءة ملف الإعدادات: تُستخدم القيم الافتراضية وحُفظ محتواه في {v}",  // ar
        "Не удалось прочитать файл настроек: используются значения по умолчанию, его содержимое сохранено в {v}"}},  // ru
    {"toast.restored_session_shown_elsewhere", {
        "“{v}” is open in another window, so this pane starts a new session",  // en
        "“{v}” 세션은 다른 창에 열려 있어 이 창은 새 세션으로 시작합니다",  // ko
        "“{v}” เปิดอยู่ในหน้าต่างอื่น บานนี้จึงเริ่มเซสชันใหม่",  // th
        "「{v}」は別のウィンドウで開いているため、このペインは新しいセッションで始まります",  // ja
        "“{v}”已在另一个窗口中打开,此窗格将开始新会话",  // zh
        "「{v}」已在另一個視窗中開啟,此窗格將開始新工作階段",  // zh-hant
        "“{v}” đang mở ở cửa sổ khác nên khung này bắt đầu phiên mới",  // vi
        "“{v}” terbuka di jendela lain, jadi panel ini memulai sesi baru",  // id
        "«{v}» está abierta en otra ventana, así que este panel empieza una sesión nueva",  // es
        "“{v}” está aberta em outra janela, então este painel começa uma nova sessão",  // pt
        "„{v}“ ist in einem anderen Fenster geöffnet, daher beginnt dieser Bereich eine neue Sitzung",  // de
        "« {v} » est ouverte dans une autre fenêtre : ce volet commence une nouvelle session",  // fr
        "“{v}” दूसरी विंडो में खुला है, इसलिए यह पैन नया सत्र शुरू करता है",  // hi
        "“{v}” مفتوحة في نافذة أخرى، لذا تبدأ هذه اللوحة جلسة جديدة",  // ar
        "«{v}» открыт в другом окне, поэтому эта панель начинает новый сеанс"}},  // ru
    {"toast.settings_unreadable", {
        "Couldn't read the settings file {v}: the defaults are used",  // en
        "설정 파일 {v}을(를) 읽을 수 없어 기본값을 사용합니다",  // ko
        "อ่านไฟล์การตั้งค่า {v} ไม่ได้ จึงใช้ค่าเริ่มต้น",  // th
        "設定ファイル {v} を読み取れなかったため既定値を使います",  // ja
        "无法读取设置文件 {v}，正在使用默认值",  // zh
        "無法讀取設定檔 {v}，正在使用預設值",  // zh-hant
        "Không đọc được tệp cài đặt {v}: đang dùng mặc định",  // vi
        "Berkas pengaturan {v} tidak terbaca: bawaan dipakai",  // id
        "No se pudo leer el archivo de ajustes {v}: se usan los valores predeterminados",  // es
        "Não foi possível ler o arquivo de configurações {v}: os padrões são usados",  // pt
        "Die Einstellungsdatei {v} war nicht lesbar: es gelten die Standardwerte",  // de
        "Impossible de lire le fichier de réglages {v} : les valeurs par défaut sont utilisées",  // fr
        "सेटिंग्स फ़ाइल {v} पढ़ी नहीं जा सकी: डिफ़ॉल्ट उपयोग हो रहे हैं",  // hi
        "تعذّرت قراءة ملف الإعدادات {v}: تُستخدم القيم الافتراضية",  // ar
        "Не удалось прочитать файл настроек {v}: используются значения по умолчанию"}},  // ru
    {"toast.crash_reports_kept", {
        "Crash reports are kept on this computer because usage analytics are off: send them from Settings",  // en
        "사용 분석이 꺼져 있어 충돌 보고서를 이 컴퓨터에 보관했습니다 — 설정에서 보낼 수 있습니다",  // ko
        "รายงานข้อขัดข้องถูกเก็บไว้ในเครื่องนี้เพราะปิดการวิเคราะห์การใช้งาน ส่งได้จากการตั้งค่า",  // th
        "使用状況の分析がオフのため、クラッシュレポートはこのコンピューターに保管しています。設定から送信できます",  // ja
        "由于使用情况分析已关闭，崩溃报告保留在本机，可在设置中发送",  // zh
        "由於使用情況分析已關閉，當機報告保留在本機，可在設定中傳送",  // zh-hant
        "Báo cáo sự cố được giữ trên máy này vì phân tích sử dụng đang tắt: gửi chúng trong Cài đặt",  // vi
        "Laporan crash disimpan di komputer ini karena analitik penggunaan nonaktif: kirim dari Pengaturan",  // id
        "Los informes de fallos se guardan en este equipo porque el análisis de uso está desactivado: envíalos desde Ajustes",  // es
        "Os relatórios de falha ficam neste computador porque a análise de uso está desligada: envie-os em Configurações",  // pt
        "Absturzberichte bleiben auf diesem Computer, weil die Nutzungsanalyse aus ist: in den Einstellungen senden",  // de
        "Les rapports de plantage restent sur cet ordinateur car l’analyse d’utilisation est désactivée : envoyez-les depuis les Réglages",  // fr
        "उपयोग विश्लेषण बंद है, इसलिए क्रैश रिपोर्ट इसी कंप्यूटर पर रखी गई हैं: उन्हें सेटिंग्स से भेजें",  // hi
        "تُحفظ تقارير الأعطال على هذا الحاسوب لأن تحليلات الاستخدام متوقفة: أرسلها من الإعدادات",  // ar
        "Отчёты о сбоях хранятся на этом компьютере, так как аналитика использования выключена: отправьте их в настройках"}},  // ru
    {"settings.crash_reports", {
        "Crash reports waiting to be sent",  // en
        "보내지 않은 충돌 보고서",  // ko
        "รายงานข้อขัดข้องที่รอส่ง",  // th
        "未送信のクラッシュレポート",  // ja
        "待发送的崩溃报告",  // zh
        "待傳送的當機報告",  // zh-hant
        "Báo cáo sự cố đang chờ gửi",  // vi
        "Laporan crash menunggu dikirim",  // id
        "Informes de fallos pendientes de envío",  // es
        "Relatórios de falha aguardando envio",  // pt
        "Absturzberichte warten auf das Senden",  // de
        "Rapports de plantage en attente d’envoi",  // fr
        "भेजे जाने की प्रतीक्षा में क्रैश रिपोर्ट",  // hi
        "تقارير أعطال بانتظار الإرسال",  // ar
        "Отчёты о сбоях ждут отправки"}},  // ru
    {"settings.update.failed", {
        "Couldn't check for updates",  // en
        "업데이트를 확인하지 못했습니다",  // ko
        "ตรวจหาการอัปเดตไม่ได้",  // th
        "アップデートを確認できませんでした",  // ja
        "无法检查更新",  // zh
        "無法檢查更新",  // zh-hant
        "Không kiểm tra được bản cập nhật",  // vi
        "Tidak dapat memeriksa pembaruan",  // id
        "No se pudo buscar actualizaciones",  // es
        "Não foi possível verificar atualizações",  // pt
        "Suche nach Updates fehlgeschlagen",  // de
        "Impossible de rechercher les mises à jour",  // fr
        "अपडेट की जाँच नहीं हो सकी",  // hi
        "تعذّر البحث عن تحديثات",  // ar
        "Не удалось проверить обновления"}},  // ru
    {"settings.update.retry", {
        "Try again",  // en
        "다시 시도",  // ko
        "ลองอีกครั้ง",  // th
        "再試行",  // ja
        "重试",  // zh
        "重試",  // zh-hant
        "Thử lại",  // vi
        "Coba lagi",  // id
        "Reintentar",  // es
        "Tentar novamente",  // pt
        "Erneut versuchen",  // de
        "Réessayer",  // fr
        "फिर से कोशिश करें",  // hi
        "إعادة المحاولة",  // ar
        "Повторить"}},  // ru
    {"settings.update.checking", {
        "Checking for updates…",  // en
        "업데이트 확인 중…",  // ko
        "กำลังตรวจหาการอัปเดต…",  // th
        "アップデートを確認中…",  // ja
        "正在检查更新…",  // zh
        "正在檢查更新…",  // zh-hant
        "Đang kiểm tra bản cập nhật…",  // vi
        "Memeriksa pembaruan…",  // id
        "Buscando actualizaciones…",  // es
        "Verificando atualizações…",  // pt
        "Suche nach Updates…",  // de
        "Recherche de mises à jour…",  // fr
        "अपडेट की जाँच हो रही है…",  // hi
        "جارٍ البحث عن تحديثات…",  // ar
        "Проверка обновлений…"}},  // ru
    {"update.fail.stalled", {
        "The download stalled: no data arrived for a minute",  // en
        "업데이트 다운로드 중단 — 1분 동안 받은 데이터 없음",  // ko
        "การดาวน์โหลดหยุดชะงัก: ไม่มีข้อมูลเข้ามาหนึ่งนาที",  // th
        "ダウンロードが止まりました：1 分間データが届きません",  // ja
        "下载停滞：一分钟内未收到数据",  // zh
        "下載停滯：一分鐘內未收到資料",  // zh-hant
        "Tải xuống bị treo: không nhận được dữ liệu trong một phút",  // vi
        "Unduhan macet: tidak ada data selama satu menit",  // id
        "La descarga se detuvo: no llegaron datos durante un minuto",  // es
        "O download parou: nenhum dado chegou por um minuto",  // pt
        "Der Download hängt: eine Minute lang kamen keine Daten",  // de
        "Le téléchargement est bloqué : aucune donnée reçue depuis une minute",  // fr
        "डाउनलोड रुक गया: एक मिनट तक कोई डेटा नहीं आया",  // hi
        "توقّف التنزيل: لم تصل بيانات لمدة دقيقة",  // ar
        "Загрузка зависла: данные не поступали минуту"}},  // ru
    {"login.cause.no_user_code", {
        "the answer held no code to enter",  // en
        "응답에 입력할 코드가 없음",  // ko
        "คำตอบไม่มีรหัสให้ป้อน",  // th
        "応答に入力するコードがありません",  // ja
        "响应中没有可输入的代码",  // zh
        "回應中沒有可輸入的代碼",  // zh-hant
        "phản hồi không có mã để nhập",  // vi
        "jawaban tidak berisi kode untuk dimasukkan",  // id
        "la respuesta no traía ningún código que introducir",  // es
        "a resposta não trouxe nenhum código para digitar",  // pt
        "die Antwort enthielt keinen Code zum Eingeben",  // de
        "la réponse ne contenait aucun code à saisir",  // fr
        "उत्तर में दर्ज करने के लिए कोई कोड नहीं था",  // hi
        "لم يتضمن الرد رمزًا لإدخاله",  // ar
        "в ответе не было кода для ввода"}},  // ru
    {"pair.paired", {
        "Paired",  // en
        "페어링 완료",  // ko
        "จับคู่แล้ว",  // th
        "ペアリングしました",  // ja
        "已配对",  // zh
        "已配對",  // zh-hant
        "Đã ghép nối",  // vi
        "Terpasang",  // id
        "Emparejado",  // es
        "Pareado",  // pt
        "Gekoppelt",  // de
        "Associé",  // fr
        "जोड़ा गया",  // hi
        "تم الاقتران",  // ar
        "Сопряжено"}},  // ru
    {"pair.code_spent", {
        "This code can no longer pair a phone (it was used, revoked after wrong tries, or expired)",  // en
        "이 코드로는 더 이상 페어링할 수 없습니다 (사용됨, 잘못된 시도로 취소됨 또는 만료됨)",  // ko
        "รหัสนี้ใช้จับคู่โทรศัพท์ไม่ได้อีกแล้ว (ถูกใช้ไปแล้ว ถูกยกเลิกเพราะลองผิด หรือหมดอายุ)",  // th
        "このコードではもうペアリングできません（使用済み、誤入力で無効化、または期限切れ）",  // ja
        "此代码已无法配对手机（已被使用、因多次输错被撤销或已过期）",  // zh
        "此代碼已無法配對手機（已被使用、因多次輸錯被撤銷或已過期）",  // zh-hant
        "Mã này không còn ghép nối được điện thoại (đã dùng, bị thu hồi do nhập sai, hoặc hết hạn)",  // vi
        "Kode ini tidak bisa lagi memasangkan ponsel (sudah dipakai, dicabut karena salah coba, atau kedaluwarsa)",  // id
        "Este código ya no puede vincular un teléfono (se usó, se revocó tras intentos fallidos o caducó)",  // es
        "Este código não pode mais parear um telefone (foi usado, revogado após tentativas erradas ou expirou)",  // pt
        "Mit diesem Code lässt sich kein Telefon mehr koppeln (benutzt, nach Fehlversuchen gesperrt oder abgelaufen)",  // de
        "Ce code ne peut plus associer de téléphone (utilisé, révoqué après des essais erronés ou expiré)",  // fr
        "इस कोड से अब फ़ोन नहीं जोड़ा जा सकता (इस्तेमाल हो चुका, गलत प्रयासों के बाद रद्द, या समाप्त)",  // hi
        "لم يعد هذا الرمز يصلح لإقران هاتف (استُخدم أو أُلغي بعد محاولات خاطئة أو انتهت صلاحيته)",  // ar
        "Этим кодом больше нельзя подключить телефон (он использован, отозван после неверных попыток или истёк)"}},  // ru
    {"settings.crash_reports_send", {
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
    {"toast.keybind_no_modifier", {
        "Shortcut \"{v}\" for {v} was not used: it has no Ctrl or Alt. Write it as \"{v}\"",  // en
        "단축키 \"{v}\"({v})는 Ctrl이나 Alt가 없어 쓰지 않았습니다 — \"{v}\"처럼 쓰세요",  // ko
        "ไม่ได้ใช้ปุ่มลัด \"{v}\" ของ {v} เพราะไม่มี Ctrl หรือ Alt — ให้เขียนเป็น \"{v}\"",  // th
        "ショートカット \"{v}\"（{v}）は Ctrl も Alt もないため使いません — \"{v}\" のように書いてください",  // ja
        "快捷键 \"{v}\"（{v}）没有 Ctrl 或 Alt，未使用 — 请写成 \"{v}\"",  // zh
        "快速鍵 \"{v}\"（{v}）沒有 Ctrl 或 Alt，未使用 — 請寫成 \"{v}\"",  // zh-hant
        "Phím tắt \"{v}\" của {v} không được dùng vì thiếu Ctrl hoặc Alt — hãy viết \"{v}\"",  // vi
        "Pintasan \"{v}\" untuk {v} tidak dipakai: tanpa Ctrl atau Alt. Tulis sebagai \"{v}\"",  // id
        "No se usó el atajo \"{v}\" de {v}: no tiene Ctrl ni Alt. Escríbelo como \"{v}\"",  // es
        "O atalho \"{v}\" de {v} não foi usado: não tem Ctrl nem Alt. Escreva \"{v}\"",  // pt
        "Das Kürzel \"{v}\" für {v} wird nicht verwendet: ohne Strg oder Alt. Schreiben Sie \"{v}\"",  // de
        "Le raccourci \"{v}\" de {v} n’est pas utilisé : il n’a ni Ctrl ni Alt. Écrivez \"{v}\"",  // fr
        "शॉर्टकट \"{v}\" ({v}) इस्तेमाल नहीं हुआ: उसमें Ctrl या Alt नहीं है। \"{v}\" लिखें",  // hi
        "لم يُستخدم الاختصار \"{v}\" لـ {v}: ليس فيه Ctrl أو Alt. اكتبه \"{v}\"",  // ar
        "Сочетание \"{v}\" для {v} не используется: в нём нет Ctrl или Alt. Напишите \"{v}\""}},  // ru
    {"toast.keybind_unknown_action", {
        "A shortcut for the unknown action \"{v}\" was not used",  // en
        "알 수 없는 동작 \"{v}\"의 단축키는 쓰지 않았습니다",  // ko
        "ไม่ได้ใช้ปุ่มลัดของการทำงานที่ไม่รู้จัก \"{v}\"",  // th
        "不明なアクション \"{v}\" のショートカットは使いません",  // ja
        "未知操作 \"{v}\" 的快捷键未使用",  // zh
        "未知動作 \"{v}\" 的快速鍵未使用",  // zh-hant
        "Phím tắt cho thao tác không rõ \"{v}\" không được dùng",  // vi
        "Pintasan untuk tindakan tak dikenal \"{v}\" tidak dipakai",  // id
        "No se usó un atajo de la acción desconocida \"{v}\"",  // es
        "Um atalho da ação desconhecida \"{v}\" não foi usado",  // pt
        "Ein Kürzel für die unbekannte Aktion \"{v}\" wird nicht verwendet",  // de
        "Un raccourci de l’action inconnue \"{v}\" n’est pas utilisé",  // fr
        "अज्ञात क्रिया \"{v}\" का शॉर्टकट इस्तेमाल नहीं हुआ",  // hi
        "لم يُستخدم اختصار للإجراء غير المعروف \"{v}\"",  // ar
        "Сочетание для неизвестного действия \"{v}\" не используется"}},  // ru
    {"toast.keybind_unreadable", {
        "Shortcut \"{v}\" for {v} was not used: it names no key",  // en
        "단축키 \"{v}\"({v})는 키를 읽을 수 없어 쓰지 않았습니다",  // ko
        "ไม่ได้ใช้ปุ่มลัด \"{v}\" ของ {v} เพราะไม่ได้ระบุปุ่ม",  // th
        "ショートカット \"{v}\"（{v}）はキーを読み取れないため使いません",  // ja
        "快捷键 \"{v}\"（{v}）无法读出按键，未使用",  // zh
        "快速鍵 \"{v}\"（{v}）無法讀出按鍵，未使用",  // zh-hant
        "Phím tắt \"{v}\" của {v} không được dùng vì không đọc được phím",  // vi
        "Pintasan \"{v}\" untuk {v} tidak dipakai: tidak menyebut tombol",  // id
        "No se usó el atajo \"{v}\" de {v}: no nombra ninguna tecla",  // es
        "O atalho \"{v}\" de {v} não foi usado: não indica nenhuma tecla",  // pt
        "Das Kürzel \"{v}\" für {v} wird nicht verwendet: es nennt keine Taste",  // de
        "Le raccourci \"{v}\" de {v} n’est pas utilisé : il ne désigne aucune touche",  // fr
        "शॉर्टकट \"{v}\" ({v}) इस्तेमाल नहीं हुआ: उसमें कोई कुंजी नहीं है",  // hi
        "لم يُستخدم الاختصار \"{v}\" لـ {v}: لا يسمّي أي مفتاح",  // ar
        "Сочетание \"{v}\" для {v} не используется: в нём нет клавиши"}},  // ru
    {"toast.keybind_taken", {
        "Shortcut \"{v}\" for {v} was not used: {v}",  // en
        "단축키 \"{v}\"({v})는 쓰지 않았습니다: {v}",  // ko
        "ไม่ได้ใช้ปุ่มลัด \"{v}\" ของ {v}: {v}",  // th
        "ショートカット \"{v}\"（{v}）は使いません: {v}",  // ja
        "快捷键 \"{v}\"（{v}）未使用：{v}",  // zh
        "快速鍵 \"{v}\"（{v}）未使用：{v}",  // zh-hant
        "Phím tắt \"{v}\" của {v} không được dùng: {v}",  // vi
        "Pintasan \"{v}\" untuk {v} tidak dipakai: {v}",  // id
        "No se usó el atajo \"{v}\" de {v}: {v}",  // es
        "O atalho \"{v}\" de {v} não foi usado: {v}",  // pt
        "Das Kürzel \"{v}\" für {v} wird nicht verwendet: {v}",  // de
        "Le raccourci \"{v}\" de {v} n’est pas utilisé : {v}",  // fr
        "शॉर्टकट \"{v}\" ({v}) इस्तेमाल नहीं हुआ: {v}",  // hi
        "لم يُستخدم الاختصار \"{v}\" لـ {v}: {v}",  // ar
        "Сочетание \"{v}\" для {v} не используется: {v}"}},  // ru
    {"save.what.settings", {
        "settings and drafts",  // en
        "설정과 초안",  // ko
        "การตั้งค่าและฉบับร่าง",  // th
        "設定と下書き",  // ja
        "设置和草稿",  // zh
        "設定和草稿",  // zh-hant
        "cài đặt và bản nháp",  // vi
        "pengaturan dan draf",  // id
        "la configuración y los borradores",  // es
        "as configurações e os rascunhos",  // pt
        "Einstellungen und Entwürfe",  // de
        "les réglages et les brouillons",  // fr
        "सेटिंग्स और ड्राफ़्ट",  // hi
        "الإعدادات والمسودات",  // ar
        "настройки и черновики"}},  // ru
    {"save.what.conversations", {
        "conversations",  // en
        "대화",  // ko
        "บทสนทนา",  // th
        "会話",  // ja
        "对话",  // zh
        "對話",  // zh-hant
        "cuộc trò chuyện",  // vi
        "percakapan",  // id
        "las conversaciones",  // es
        "as conversas",  // pt
        "Unterhaltungen",  // de
        "les conversations",  // fr
        "बातचीत",  // hi
        "المحادثات",  // ar
        "разговоры"}},  // ru
    {"save.what.planner", {
        "planner",  // en
        "플래너",  // ko
        "แพลนเนอร์",  // th
        "プランナー",  // ja
        "计划",  // zh
        "計畫",  // zh-hant
        "trình lập kế hoạch",  // vi
        "perencana",  // id
        "el planificador",  // es
        "o planejador",  // pt
        "Planer",  // de
        "le planificateur",  // fr
        "प्लानर",  // hi
        "المخطِّط",  // ar
        "планировщик"}},  // ru
    {"save.what.window_layout", {
        "window layout",  // en
        "창 배치",  // ko
        "การจัดวางหน้าต่าง",  // th
        "ウィンドウの配置",  // ja
        "窗口布局",  // zh
        "視窗配置",  // zh-hant
        "bố cục cửa sổ",  // vi
        "tata letak jendela",  // id
        "la disposición de la ventana",  // es
        "o layout da janela",  // pt
        "Fensteranordnung",  // de
        "la disposition de la fenêtre",  // fr
        "विंडो लेआउट",  // hi
        "تخطيط النافذة",  // ar
        "расположение окна"}},  // ru
    {"save.what.kept_edits", {
        "unsaved edits",  // en
        "저장하지 않은 편집",  // ko
        "การแก้ไขที่ยังไม่บันทึก",  // th
        "未保存の編集",  // ja
        "未保存的编辑",  // zh
        "未儲存的編輯",  // zh-hant
        "bản sửa chưa lưu",  // vi
        "suntingan yang belum disimpan",  // id
        "los cambios sin guardar",  // es
        "as edições não salvas",  // pt
        "ungespeicherte Änderungen",  // de
        "les modifications non enregistrées",  // fr
        "बिना सहेजे बदलाव",  // hi
        "التعديلات غير المحفوظة",  // ar
        "несохранённые правки"}},  // ru
    {"save.works_again", {
        "Saving {name} works again",  // en
        "{name} 저장이 다시 됩니다",  // ko
        "บันทึก {name} ได้อีกครั้งแล้ว",  // th
        "{name} を再び保存できるようになりました",  // ja
        "{name} 又可以保存了",  // zh
        "{name} 又可以儲存了",  // zh-hant
        "Đã lưu được {name} trở lại",  // vi
        "{name} dapat disimpan lagi",  // id
        "Ya se puede guardar {name} de nuevo",  // es
        "{name} pode ser salvo novamente",  // pt
        "{name} kann wieder gespeichert werden",  // de
        "L'enregistrement de {name} fonctionne à nouveau",  // fr
        "{name} फिर से सहेजा जा रहा है",  // hi
        "عاد حفظ {name} إلى العمل",  // ar
        "{name} снова сохраняется"}},  // ru
    {"update.failed_last_run", {
        "The last update was not installed ({v}): version {v} stays",  // en
        "지난 업데이트를 설치하지 못했습니다({v}): 버전 {v} 그대로입니다",  // ko
        "ติดตั้งการอัปเดตครั้งก่อนไม่ได้ ({v}): ยังคงเป็นเวอร์ชัน {v}",  // th
        "前回のアップデートはインストールできませんでした（{v}）: バージョン {v} のままです",  // ja
        "上次更新未能安装（{v}）：仍为版本 {v}",  // zh
        "上次更新未能安裝（{v}）：仍為版本 {v}",  // zh-hant
        "Bản cập nhật trước chưa được cài ({v}): vẫn là phiên bản {v}",  // vi
        "Pembaruan terakhir tidak terpasang ({v}): versi {v} tetap dipakai",  // id
        "La última actualización no se instaló ({v}): se mantiene la versión {v}",  // es
        "A última atualização não foi instalada ({v}): a versão {v} continua",  // pt
        "Das letzte Update wurde nicht installiert ({v}): Version {v} bleibt",  // de
        "La dernière mise à jour n'a pas été installée ({v}) : la version {v} reste",  // fr
        "पिछला अपडेट इंस्टॉल नहीं हुआ ({v}): संस्करण {v} ही रहेगा",  // hi
        "لم يُثبَّت التحديث الأخير ({v}): يبقى الإصدار {v}",  // ar
        "Последнее обновление не установлено ({v}): остаётся версия {v}"}},  // ru
};
// clang-format on

}  // namespace

std::span<const TextRow> shown_text_rows() { return kShownTexts; }

}  // namespace vantorel_core::i18n_detail
