// The privacy policy the game shows on its own page, in the player's language, one entry per
// line as it is laid out.
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "game/publisher/launch_screens.hpp"

namespace hc::game {

namespace {

// Language 10, and the fallback for unknown numbers. The line breaks are made by hand and
// policyText returns the list as it stands, so an edited sentence has to be rewrapped here. The
// empty strings are the blank lines that layOut adds by itself for the other languages. The text
// states what the game stores, sends and advertises; a change in that behaviour means editing this
// list and the ten translations together.
const std::vector<std::string> kEnglish = {
    "HOUSECAT PRIVACY POLICY",
    "",
    "Housecat is a game about a small cat in a big house. We want you",
    "to enjoy it without worrying about what happens to your data, so",
    "this page says plainly what the game keeps and what it sends.",
    "",
    "1. What the game keeps on this computer",
    "Your progress lives in a profile file on this computer: your coins,",
    "the stars of every level, the cats, skins and clothes you own, the",
    "care corner, the daily sign-in and your settings (language, sound,",
    "graphics quality). Nothing in it names you. The file stays on this",
    "computer and is never uploaded by the game.",
    "",
    "2. What the game sends",
    "Nothing, unless the build you play names a region service in its",
    "settings. Then, once per start, the game asks that service over an",
    "encrypted connection which city your internet address belongs to,",
    "so that advertising rules for your region can be applied. The",
    "answer is kept in memory only and forgotten when the game closes.",
    "The desktop edition ships with no such service set.",
    "",
    "3. Advertising",
    "The desktop edition shows no advertisements. Where a reward video",
    "is offered, it is a short clip inside the game that you start",
    "yourself; you may close it at any time.",
    "",
    "4. Links",
    "The game opens a web page or a store page only when you press a",
    "button that says so, and only addresses written into the game's",
    "own settings. What those pages collect is up to their owners.",
    "",
    "5. Children",
    "Housecat is made for players of every age. It asks for no name, no",
    "e-mail address and no age, and it has no chat.",
    "",
    "6. Deleting your data",
    "In the menu's settings, \"Delete profile\" erases your profile from",
    "this computer after you confirm it. You can also delete the profile",
    "file yourself; the game then starts as if it were new.",
    "",
    "7. Changes",
    "If this policy changes, the new text is shown on this page before",
    "you play, and you are asked to agree again.",
    "",
    "Thank you for playing, and give the cat a scratch from us.",
};

// Headings and paragraphs; laid out into lines by wrapText below.
struct Section {
    // Points at a string literal, so nothing is owned or freed. layOut reads the first character
    // to see whether there is a heading, which is why "no heading" must be "" and not a null
    // pointer.
    const char* heading;  // empty: a paragraph without one
    // Empty for the title entry, which then stands alone above a blank line. Adjacent literals are
    // joined into one string before any wrapping, so the breaks in the source do not show on the
    // page; in languages written with spaces, each piece must carry the space at its join or two
    // words run together.
    const char* body;
};

// Language 1 in policyText. The ten lists share one shape: title, introduction, seven numbered
// sections and a closing line. Keep that shape when a section is added, so the translations still
// match entry by entry. Cyrillic letters take two bytes but one column, which is why the wrapping
// measures columns. The dash in the introduction is also one column and has spaces around it, so a
// line may break on either side of it.
const std::vector<Section> kRussian = {
    {"ПОЛИТИКА КОНФИДЕНЦИАЛЬНОСТИ HOUSECAT", ""},
    {"",
     "Housecat — игра о маленькой кошке в большом доме. Мы хотим, чтобы вы играли, не беспокоясь о своих "
     "данных, поэтому здесь прямо сказано, что игра хранит и что отправляет."},
    {"1. Что игра хранит на этом компьютере",
     "Ваш прогресс хранится в файле профиля на этом компьютере: монеты, звёзды уровней, ваши кошки, окраски "
     "и одежда, уголок ухода, ежедневные подарки и настройки (язык, звук, качество графики). В нём нет "
     "ничего, что называет вас. Файл остаётся на этом компьютере, игра никогда его не загружает."},
    {"2. Что игра отправляет",
     "Ничего, если в настройках вашей сборки не указан региональный сервис. Тогда при каждом запуске игра "
     "один раз спрашивает у этого сервиса по зашифрованному соединению, к какому городу относится ваш "
     "интернет-адрес, чтобы применить правила рекламы для вашего региона. Ответ хранится только в памяти и "
     "забывается при закрытии игры. Настольная версия поставляется без такого сервиса."},
    {"3. Реклама",
     "Настольная версия не показывает рекламу. Если предлагается видео за награду, это короткий ролик внутри "
     "игры, который вы запускаете сами и можете закрыть в любой момент."},
    {"4. Ссылки",
     "Игра открывает веб-страницу или страницу магазина только по нажатию кнопки, которая об этом говорит, и "
     "только по адресам из собственных настроек игры. Что собирают эти страницы, решают их владельцы."},
    {"5. Дети",
     "Housecat создан для игроков любого возраста. Игра не спрашивает ни имени, ни адреса электронной почты, "
     "ни возраста, и в ней нет чата."},
    {"6. Удаление данных",
     "В настройках меню кнопка «Удалить профиль» стирает ваш профиль с этого компьютера после подтверждения. "
     "Вы также можете удалить файл профиля сами; тогда игра начнётся как новая."},
    {"7. Изменения",
     "Если эта политика изменится, новый текст будет показан на этой странице до игры, и вас снова попросят "
     "согласиться."},
    {"", "Спасибо, что играете! Почешите кошку за ушком от нас."},
};

// Language 2. Accented letters are written as single code points and count one column each. The
// first line of the introduction ends after "Queremos" at 63 columns, because "que" would end at
// 67, one more than the 66 allowed.
const std::vector<Section> kPortuguese = {
    {"POLÍTICA DE PRIVACIDADE DO HOUSECAT", ""},
    {"",
     "Housecat é um jogo sobre uma gatinha numa casa grande. Queremos que você jogue sem se preocupar com "
     "seus dados, por isso esta página diz claramente o que o jogo guarda e o que envia."},
    {"1. O que o jogo guarda neste computador",
     "Seu progresso fica num arquivo de perfil neste computador: suas moedas, as estrelas de cada fase, os "
     "gatos, pelagens e roupas que você tem, o cantinho de cuidados, o presente diário e suas configurações "
     "(idioma, som, qualidade gráfica). Nada nele identifica você. O arquivo fica neste computador e o jogo "
     "nunca o envia."},
    {"2. O que o jogo envia",
     "Nada, a menos que a versão que você joga indique um serviço regional nas configurações. Nesse caso, "
     "uma vez por início, o jogo pergunta a esse serviço, por uma conexão criptografada, a qual cidade "
     "pertence o seu endereço de internet, para aplicar as regras de publicidade da sua região. A resposta "
     "fica só na memória e é esquecida quando o jogo fecha. A edição para computador vem sem esse serviço."},
    {"3. Publicidade",
     "A edição para computador não mostra anúncios. Quando um vídeo com recompensa é oferecido, é um clipe "
     "curto dentro do jogo que você mesmo inicia e pode fechar a qualquer momento."},
    {"4. Links",
     "O jogo abre uma página da web ou de loja só quando você aperta um botão que diz isso, e só endereços "
     "escritos nas configurações do próprio jogo. O que essas páginas coletam depende de seus donos."},
    {"5. Crianças",
     "Housecat é feito para jogadores de todas as idades. Ele não pede nome, e-mail nem idade, e não tem "
     "chat."},
    {"6. Apagar seus dados",
     "Nas configurações do menu, \"Apagar perfil\" apaga seu perfil deste computador depois que você "
     "confirma. Você também pode apagar o arquivo do perfil; o jogo então começa como novo."},
    {"7. Mudanças",
     "Se esta política mudar, o novo texto é mostrado nesta página antes de você jogar, e pediremos que você "
     "concorde de novo."},
    {"", "Obrigado por jogar, e faça um carinho na gata por nós."},
};

// Language 3. The first line of the introduction ends after "Queremos" at exactly 66 columns, the
// full width. One more letter anywhere before that point moves the word to the next line, and the
// lines after it may shift too.
const std::vector<Section> kSpanish = {
    {"POLÍTICA DE PRIVACIDAD DE HOUSECAT", ""},
    {"",
     "Housecat es un juego sobre una gatita en una casa grande. Queremos que lo disfrutes sin preocuparte "
     "por tus datos, así que esta página dice claramente qué guarda el juego y qué envía."},
    {"1. Qué guarda el juego en este ordenador",
     "Tu progreso está en un archivo de perfil en este ordenador: tus monedas, las estrellas de cada nivel, "
     "los gatos, pelajes y ropa que tienes, el rincón de cuidados, el regalo diario y tus ajustes (idioma, "
     "sonido, calidad gráfica). Nada en él te identifica. El archivo se queda en este ordenador y el juego "
     "nunca lo sube."},
    {"2. Qué envía el juego",
     "Nada, salvo que la versión que juegas indique un servicio regional en sus ajustes. Entonces, una vez "
     "por inicio, el juego pregunta a ese servicio, por una conexión cifrada, a qué ciudad pertenece tu "
     "dirección de internet, para aplicar las normas de publicidad de tu región. La respuesta se guarda solo "
     "en memoria y se olvida al cerrar el juego. La edición de escritorio viene sin ese servicio."},
    {"3. Publicidad",
     "La edición de escritorio no muestra anuncios. Cuando se ofrece un vídeo con recompensa, es un clip "
     "corto dentro del juego que inicias tú y puedes cerrar en cualquier momento."},
    {"4. Enlaces",
     "El juego abre una página web o de tienda solo cuando pulsas un botón que lo indica, y solo direcciones "
     "escritas en los ajustes del propio juego. Lo que recojan esas páginas depende de sus dueños."},
    {"5. Niños",
     "Housecat está hecho para jugadores de todas las edades. No pide nombre, correo electrónico ni edad, y "
     "no tiene chat."},
    {"6. Borrar tus datos",
     "En los ajustes del menú, \"Borrar perfil\" borra tu perfil de este ordenador después de que lo "
     "confirmes. También puedes borrar tú el archivo del perfil; el juego empezará entonces como nuevo."},
    {"7. Cambios",
     "Si esta política cambia, el texto nuevo se muestra en esta página antes de jugar y se te pide que "
     "vuelvas a aceptar."},
    {"", "Gracias por jugar, y dale una caricia a la gata de nuestra parte."},
};

// Language 4. The first line of the introduction ends after "oyundur." and shows how far the two
// measures drift apart: it is 63 columns wide but 69 bytes long, because six of its letters take
// two bytes each. Wrapping by bytes would have broken it too early.
const std::vector<Section> kTurkish = {
    {"HOUSECAT GİZLİLİK POLİTİKASI", ""},
    {"",
     "Housecat, büyük bir evdeki küçük bir kedi hakkında bir oyundur. Verileriniz için endişelenmeden "
     "oynamanızı istiyoruz; bu yüzden bu sayfa oyunun neyi sakladığını ve neyi gönderdiğini açıkça anlatır."},
    {"1. Oyunun bu bilgisayarda sakladıkları",
     "İlerlemeniz bu bilgisayardaki bir profil dosyasında durur: paralarınız, her bölümün yıldızları, sahip "
     "olduğunuz kediler, desenler ve kıyafetler, bakım köşesi, günlük hediye ve ayarlarınız (dil, ses, "
     "grafik kalitesi). İçinde sizi tanıtan hiçbir şey yoktur. Dosya bu bilgisayarda kalır ve oyun onu asla "
     "yüklemez."},
    {"2. Oyunun gönderdikleri",
     "Oynadığınız sürümün ayarlarında bir bölge hizmeti yazılı değilse hiçbir şey. Yazılıysa oyun her "
     "açılışta bir kez, şifreli bir bağlantı üzerinden, internet adresinizin hangi şehre ait olduğunu bu "
     "hizmete sorar; böylece bölgenizin reklam kuralları uygulanır. Yanıt yalnızca bellekte tutulur ve oyun "
     "kapanınca unutulur. Masaüstü sürümünde böyle bir hizmet yoktur."},
    {"3. Reklamlar",
     "Masaüstü sürümü reklam göstermez. Ödüllü bir video sunulduğunda bu, oyunun içinde sizin başlattığınız "
     "kısa bir klip olur ve istediğiniz an kapatabilirsiniz."},
    {"4. Bağlantılar",
     "Oyun bir web sayfasını ya da mağaza sayfasını yalnızca bunu söyleyen bir düğmeye bastığınızda ve "
     "yalnızca oyunun kendi ayarlarına yazılmış adreslerle açar. Bu sayfaların ne topladığı sahiplerine "
     "bağlıdır."},
    {"5. Çocuklar",
     "Housecat her yaştan oyuncu için yapılmıştır. Ad, e-posta adresi ya da yaş sormaz ve sohbeti yoktur."},
    {"6. Verilerinizi silmek",
     "Menünün ayarlarında \"Profili sil\", onayladıktan sonra profilinizi bu bilgisayardan siler. Profil "
     "dosyasını kendiniz de silebilirsiniz; oyun o zaman yeni gibi başlar."},
    {"7. Değişiklikler",
     "Bu politika değişirse yeni metin oynamadan önce bu sayfada gösterilir ve yeniden onay vermeniz "
     "istenir."},
    {"", "Oynadığınız için teşekkürler; kediyi bizim için bir kaşıyın."},
};

// Language 5. A break may fall at any plain space, so a one-letter word such as "w" or "o" can end
// a line. A no-break space (U+00A0) in the text would tie it to the next word, since layOut
// compares with the plain space only.
const std::vector<Section> kPolish = {
    {"POLITYKA PRYWATNOŚCI HOUSECAT", ""},
    {"",
     "Housecat to gra o małym kocie w dużym domu. Chcemy, żebyś grał bez obaw o swoje dane, dlatego ta "
     "strona mówi wprost, co gra przechowuje i co wysyła."},
    {"1. Co gra przechowuje na tym komputerze",
     "Twoje postępy są w pliku profilu na tym komputerze: monety, gwiazdki każdego poziomu, koty, "
     "umaszczenia i ubrania, które masz, kącik opieki, codzienny prezent i ustawienia (język, dźwięk, jakość "
     "grafiki). Nic w nim nie wskazuje na ciebie. Plik zostaje na tym komputerze i gra nigdy go nie wysyła."},
    {"2. Co gra wysyła",
     "Nic, chyba że wersja, w którą grasz, ma w ustawieniach usługę regionalną. Wtedy raz przy każdym "
     "uruchomieniu gra pyta tę usługę, przez szyfrowane połączenie, do jakiego miasta należy twój adres "
     "internetowy, aby zastosować zasady reklam dla twojego regionu. Odpowiedź jest trzymana tylko w pamięci "
     "i znika po zamknięciu gry. Wersja na komputer nie ma takiej usługi."},
    {"3. Reklamy",
     "Wersja na komputer nie pokazuje reklam. Gdy proponowany jest film z nagrodą, jest to krótki klip w "
     "grze, który sam uruchamiasz i możesz zamknąć w każdej chwili."},
    {"4. Linki",
     "Gra otwiera stronę internetową lub stronę sklepu tylko wtedy, gdy naciśniesz przycisk, który to mówi, "
     "i tylko adresy zapisane we własnych ustawieniach gry. To, co zbierają te strony, zależy od ich "
     "właścicieli."},
    {"5. Dzieci",
     "Housecat jest dla graczy w każdym wieku. Nie pyta o imię, adres e-mail ani wiek i nie ma czatu."},
    {"6. Usuwanie danych",
     "W ustawieniach menu przycisk \"Usuń profil\" usuwa twój profil z tego komputera po potwierdzeniu. "
     "Możesz też sam usunąć plik profilu; gra zacznie się wtedy od nowa."},
    {"7. Zmiany",
     "Jeśli ta polityka się zmieni, nowy tekst pojawi się na tej stronie przed grą i zostaniesz poproszony o "
     "ponowną zgodę."},
    {"", "Dziękujemy za grę i podrap od nas kota za uchem."},
};

// Language 6. Apostrophes are not break points, so "l'angolo" and "L'edizione" move to the next
// line as one word. The quotes around the button name are escaped because the literal itself is
// delimited by them; each shows as one column.
const std::vector<Section> kItalian = {
    {"INFORMATIVA SULLA PRIVACY DI HOUSECAT", ""},
    {"",
     "Housecat è un gioco su una gattina in una grande casa. Vogliamo che tu giochi senza preoccuparti dei "
     "tuoi dati, perciò questa pagina dice chiaramente che cosa conserva il gioco e che cosa invia."},
    {"1. Che cosa conserva il gioco su questo computer",
     "I tuoi progressi stanno in un file di profilo su questo computer: le monete, le stelle di ogni "
     "livello, i gatti, i manti e i vestiti che possiedi, l'angolo delle cure, il regalo giornaliero e le "
     "impostazioni (lingua, suono, qualità grafica). Nulla al suo interno ti identifica. Il file resta su "
     "questo computer e il gioco non lo carica mai."},
    {"2. Che cosa invia il gioco",
     "Niente, a meno che la versione che usi indichi un servizio regionale nelle impostazioni. In quel caso, "
     "una volta per avvio, il gioco chiede a quel servizio, con una connessione cifrata, a quale città "
     "appartiene il tuo indirizzo internet, per applicare le regole pubblicitarie della tua zona. La "
     "risposta resta solo in memoria e viene dimenticata alla chiusura del gioco. L'edizione per computer "
     "non ha questo servizio."},
    {"3. Pubblicità",
     "L'edizione per computer non mostra pubblicità. Quando viene offerto un video con premio, è una breve "
     "clip nel gioco che avvii tu e che puoi chiudere in qualsiasi momento."},
    {"4. Link",
     "Il gioco apre una pagina web o di un negozio solo quando premi un pulsante che lo dice, e solo "
     "indirizzi scritti nelle impostazioni del gioco stesso. Che cosa raccolgono quelle pagine dipende dai "
     "loro proprietari."},
    {"5. Bambini",
     "Housecat è pensato per giocatori di ogni età. Non chiede nome, indirizzo e-mail né età, e non ha "
     "chat."},
    {"6. Cancellare i tuoi dati",
     "Nelle impostazioni del menu, \"Elimina profilo\" cancella il tuo profilo da questo computer dopo la "
     "tua conferma. Puoi anche cancellare tu il file del profilo; il gioco ricomincerà come nuovo."},
    {"7. Modifiche",
     "Se questa informativa cambia, il nuovo testo viene mostrato in questa pagina prima di giocare e ti "
     "verrà chiesto di accettarlo di nuovo."},
    {"", "Grazie per aver giocato, e fai una grattatina alla gatta da parte nostra."},
};

// Language 7. Words are not hyphenated, and the hyphens in "E-Mail-Adresse" are not break points,
// so long compounds move whole. Punctuation counts with its word: in the introduction "Haus" would
// end at column 66, but its full stop needs a 67th, so "Haus." goes to the second line and the
// first ends after "großen" at 61.
const std::vector<Section> kGerman = {
    {"DATENSCHUTZERKLÄRUNG VON HOUSECAT", ""},
    {"",
     "Housecat ist ein Spiel über eine kleine Katze in einem großen Haus. Du sollst spielen können, ohne dir "
     "Sorgen um deine Daten zu machen. Deshalb steht hier klar, was das Spiel speichert und was es sendet."},
    {"1. Was das Spiel auf diesem Computer speichert",
     "Dein Fortschritt liegt in einer Profildatei auf diesem Computer: deine Münzen, die Sterne jedes "
     "Levels, deine Katzen, Felle und Kleider, die Pflegeecke, das tägliche Geschenk und deine Einstellungen "
     "(Sprache, Ton, Grafikqualität). Nichts darin nennt dich. Die Datei bleibt auf diesem Computer, und das "
     "Spiel lädt sie nie hoch."},
    {"2. Was das Spiel sendet",
     "Nichts, außer die Ausgabe, die du spielst, nennt in ihren Einstellungen einen Regionsdienst. Dann "
     "fragt das Spiel einmal pro Start über eine verschlüsselte Verbindung bei diesem Dienst, zu welcher "
     "Stadt deine Internetadresse gehört, damit die Werberegeln deiner Region gelten. Die Antwort bleibt nur "
     "im Speicher und ist beim Beenden des Spiels vergessen. Die Desktop-Ausgabe hat keinen solchen Dienst."},
    {"3. Werbung",
     "Die Desktop-Ausgabe zeigt keine Werbung. Wird ein Belohnungsvideo angeboten, ist es ein kurzer Clip im "
     "Spiel, den du selbst startest und jederzeit schließen kannst."},
    {"4. Links",
     "Das Spiel öffnet eine Webseite oder Shopseite nur, wenn du einen Knopf drückst, der das sagt, und nur "
     "Adressen aus den eigenen Einstellungen des Spiels. Was diese Seiten sammeln, entscheiden ihre "
     "Betreiber."},
    {"5. Kinder",
     "Housecat ist für Spieler jeden Alters gemacht. Es fragt nicht nach Namen, E-Mail-Adresse oder Alter "
     "und hat keinen Chat."},
    {"6. Deine Daten löschen",
     "In den Einstellungen des Menüs löscht \"Profil löschen\" dein Profil nach einer Bestätigung von diesem "
     "Computer. Du kannst die Profildatei auch selbst löschen; das Spiel beginnt dann wie neu."},
    {"7. Änderungen",
     "Ändert sich diese Erklärung, wird der neue Text vor dem Spielen auf dieser Seite gezeigt, und du wirst "
     "erneut um Zustimmung gebeten."},
    {"", "Danke fürs Spielen, und kraul die Katze einmal von uns."},
};

// Language 8. This list is plain ASCII, so byte offsets and column counts agree throughout, which
// makes it the easiest one for following layOut by hand. The first line of the introduction ends
// after "rumah" at 62 columns, because "besar." would reach 69.
const std::vector<Section> kIndonesian = {
    {"KEBIJAKAN PRIVASI HOUSECAT", ""},
    {"",
     "Housecat adalah permainan tentang seekor kucing kecil di rumah besar. Kami ingin kamu bermain tanpa "
     "khawatir soal datamu, jadi halaman ini menjelaskan dengan jelas apa yang disimpan dan dikirim oleh "
     "permainan."},
    {"1. Yang disimpan permainan di komputer ini",
     "Kemajuanmu ada di berkas profil di komputer ini: koinmu, bintang setiap level, kucing, bulu, dan "
     "pakaian yang kamu miliki, pojok perawatan, hadiah harian, dan pengaturanmu (bahasa, suara, kualitas "
     "grafis). Tidak ada yang menyebut dirimu di dalamnya. Berkas itu tetap di komputer ini dan tidak pernah "
     "diunggah oleh permainan."},
    {"2. Yang dikirim permainan",
     "Tidak ada, kecuali versi yang kamu mainkan menyebut layanan wilayah di pengaturannya. Jika ya, sekali "
     "setiap kali dimulai, permainan menanyakan kepada layanan itu lewat sambungan terenkripsi kota mana "
     "yang memiliki alamat internetmu, agar aturan iklan wilayahmu diterapkan. Jawabannya hanya disimpan di "
     "memori dan dilupakan saat permainan ditutup. Edisi desktop tidak memiliki layanan seperti itu."},
    {"3. Iklan",
     "Edisi desktop tidak menampilkan iklan. Jika video berhadiah ditawarkan, itu adalah klip pendek di "
     "dalam permainan yang kamu mulai sendiri dan bisa kamu tutup kapan saja."},
    {"4. Tautan",
     "Permainan membuka halaman web atau halaman toko hanya saat kamu menekan tombol yang menyatakannya, dan "
     "hanya alamat yang tertulis di pengaturan permainan sendiri. Apa yang dikumpulkan halaman itu "
     "tergantung pemiliknya."},
    {"5. Anak-anak",
     "Housecat dibuat untuk pemain segala usia. Permainan ini tidak meminta nama, alamat email, atau usia, "
     "dan tidak punya obrolan."},
    {"6. Menghapus datamu",
     "Di pengaturan menu, \"Hapus profil\" menghapus profilmu dari komputer ini setelah kamu mengonfirmasi. "
     "Kamu juga bisa menghapus berkas profil sendiri; permainan lalu dimulai seperti baru."},
    {"7. Perubahan",
     "Jika kebijakan ini berubah, teks barunya ditampilkan di halaman ini sebelum kamu bermain, dan kamu "
     "akan diminta menyetujuinya lagi."},
    {"", "Terima kasih sudah bermain, dan garuklah kucingnya dari kami."},
};

// Language 9. French puts a space before the colon, the semicolon and inside the quotation marks.
// Where that is a plain space, layOut may break there and start a line with the mark; a no-break
// space would hold the two together and still count one column.
const std::vector<Section> kFrench = {
    {"POLITIQUE DE CONFIDENTIALITÉ DE HOUSECAT", ""},
    {"",
     "Housecat est un jeu sur une petite chatte dans une grande maison. Nous voulons que vous jouiez sans "
     "vous soucier de vos données : cette page dit donc clairement ce que le jeu garde et ce qu'il envoie."},
    {"1. Ce que le jeu garde sur cet ordinateur",
     "Votre progression se trouve dans un fichier de profil sur cet ordinateur : vos pièces, les étoiles de "
     "chaque niveau, les chats, pelages et vêtements que vous possédez, le coin des soins, le cadeau du jour "
     "et vos réglages (langue, son, qualité graphique). Rien dedans ne vous nomme. Le fichier reste sur cet "
     "ordinateur et le jeu ne l'envoie jamais."},
    {"2. Ce que le jeu envoie",
     "Rien, sauf si la version à laquelle vous jouez indique un service régional dans ses réglages. Dans ce "
     "cas, une fois par lancement, le jeu demande à ce service, par une connexion chiffrée, à quelle ville "
     "appartient votre adresse internet, afin d'appliquer les règles publicitaires de votre région. La "
     "réponse reste en mémoire seulement et est oubliée à la fermeture du jeu. L'édition pour ordinateur n'a "
     "pas ce service."},
    {"3. Publicité",
     "L'édition pour ordinateur n'affiche aucune publicité. Quand une vidéo récompensée est proposée, c'est "
     "un court clip dans le jeu que vous lancez vous-même et que vous pouvez fermer à tout moment."},
    {"4. Liens",
     "Le jeu n'ouvre une page web ou une page de boutique que lorsque vous appuyez sur un bouton qui le dit, "
     "et seulement vers des adresses écrites dans les réglages du jeu. Ce que ces pages collectent dépend de "
     "leurs propriétaires."},
    {"5. Enfants",
     "Housecat est fait pour les joueurs de tout âge. Il ne demande ni nom, ni adresse e-mail, ni âge, et il "
     "n'a pas de discussion."},
    {"6. Effacer vos données",
     "Dans les réglages du menu, « Supprimer le profil » efface votre profil de cet ordinateur après "
     "confirmation. Vous pouvez aussi supprimer vous-même le fichier du profil ; le jeu recommence alors "
     "comme neuf."},
    {"7. Modifications",
     "Si cette politique change, le nouveau texte est affiché sur cette page avant de jouer et votre accord "
     "vous est demandé à nouveau."},
    {"", "Merci de jouer, et faites une caresse à la chatte de notre part."},
};

// Language 0, although it is the last list here: the number comes from the order inside
// policyText, not from the order of these definitions. The sentences have no spaces between words,
// so the source literals can be split anywhere without a joining space. Ideographs and full-width
// punctuation such as "，" and "。" take two columns, so a line holds at most 33 of them, while
// digits, Latin letters and the curly quotes take one.
const std::vector<Section> kChinese = {
    {"HOUSECAT 隐私政策", ""},
    {"",
     "Housecat "
     "是一款关于大房子里一只小猫的游戏。我们希望你安心游玩，不必担心自己的数据，所以本页清楚地说明游戏保存什"
     "么、发送什么。"},
    {"1. 游戏在这台电脑上保存的内容",
     "你的进度保存在这台电脑上的一个存档文件中：金币、每一关的星星、你拥有的猫咪、毛色和服装、照顾角、每日礼"
     "物以及你的设置（语言、声音、画质）。其中没有任何能认出你的信息。文件留在这台电脑上，游戏从不上传它。"},
    {"2. 游戏发送的内容",
     "什么都不发送，除非你所玩的版本在设置中写明了地区服务。那样的话，每次启动时游戏会通过加密连接向该服务询"
     "问一次你的网络地址属于哪个城市，以便执行你所在地区的广告规则。答复只保存在内存中，游戏关闭后即被忘记。"
     "电脑版不带这样的服务。"},
    {"3. 广告", "电脑版不显示广告。如果提供奖励视频，那是游戏内一段由你自己开始的短片，你可以随时关闭。"},
    {"4. 链接",
     "只有当你按下写明此用途的按钮时，游戏才会打开网页或商店页面，并且只打开游戏自身设置中写明的地址。这些页"
     "面收集什么由其所有者决定。"},
    {"5. 儿童", "Housecat 适合所有年龄的玩家。它不询问姓名、电子邮箱或年龄，也没有聊天功能。"},
    {"6. 删除你的数据",
     "在菜单的设置中，“删除存档”会在你确认后从这台电脑上删除你的存档。你也可以自己删除存档文件；之后游戏会像"
     "全新的一样开始。"},
    {"7. 变更", "如果本政策有变，新的文字会在你游玩之前显示在本页，并会再次请你同意。"},
    {"", "感谢你的游玩，替我们挠挠小猫吧。"},
};

// Display columns of a code point: the wide scripts take two.
int columnsOf(char32_t c) {
    // The outer test lets everything below U+1100, which covers Latin and Cyrillic, leave with one
    // column. The ranges then pick Hangul Jamo, the CJK blocks with kana and their punctuation,
    // Hangul syllables, compatibility ideographs and the full-width forms. So "ж" (U+0436) gives
    // 1, "猫" (U+732B) gives 2, and the curly quote U+201C, which lies between two ranges, gives 1.
    // A combining accent also counts as 1, so texts should use precomposed letters to keep the
    // measured width right.
    return (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)))
               ? 2
               : 1;
}

// One UTF-8 code point starting at s[i]; advances i. A broken byte counts as one column.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    // Made unsigned first, because char may be signed and a byte of 0x80 or more would then turn
    // negative and fail the tests below. The caller must make sure that i is inside s.
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xxxxxxx is one byte, 110xxxxx two,
    // 1110xxxx three and 11110xxx four. For example 0xC3 >> 5 is 6, so two bytes, and 0xE7 >> 4 is
    // 0xE, so three. A value that fits no pattern, such as a continuation byte met on its own, is
    // treated as one byte.
    const int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // Also catches a sequence cut off by the end of the text: a final 0xC3 asks for two bytes
    // where one is left, so it comes back as its own value instead of being read past the end. The
    // step of one byte guarantees progress, which the loop in layOut needs in order to finish.
    if (n == 1 || i + static_cast<size_t>(n) > s.size()) {
        ++i;
        return b;
    }
    // The mask removes the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. Each
    // further byte then adds six bits. "é" is C3 A9: 0xC3 & 0x1F is 3, shifted by six it is 0xC0,
    // and with 0x29 from the second byte the result is 0xE9.
    char32_t c = b & (0x7F >> n);
    for (int k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(n);
    return c;
}

// Lays a section list out into lines of at most `width` columns, breaking at spaces, or
// anywhere in scripts written without them.
std::vector<std::string> layOut(const std::vector<Section>& sections, int width) {
    // Captured by reference in the lambda, so headings and bodies append to the same list in
    // order. Each call begins with an empty line of its own, so a body never continues on the line
    // of its heading.
    std::vector<std::string> lines;
    auto wrap = [&](std::string_view text) {
        // The string is cut by bytes but measured in columns, so both are tracked: lastSpace is a
        // byte offset into line, and usedAtSpace is the number of columns in front of that space.
        // They differ as soon as a letter takes several bytes: after "Housecat é" the line holds
        // 11 bytes and 10 columns.
        std::string line;
        int used = 0;
        size_t lastSpace = std::string::npos;  // in `line`
        int usedAtSpace = 0;
        // The header has no increment because nextCodePoint moves i, by one to four bytes.
        for (size_t i = 0; i < text.size();) {
            const size_t from = i;
            const char32_t c = nextCodePoint(text, i);
            const int w = columnsOf(c);
            if (c == U' ') {
                // Drops spaces at the start of a line, so a break followed by several spaces does
                // not indent the next line.
                if (used == 0) continue;
                // Noted before the space is appended, so line.size() is the offset the space is
                // about to get. Each later space replaces the earlier one, which makes the break
                // fall as far right as possible.
                lastSpace = line.size();
                usedAtSpace = used;
            }
            // used never exceeds width before this test, so a line may be filled exactly: at 65
            // columns a narrow character still fits in 66, while a wide one would need 67.
            if (used + w > width) {
                // The word before this space fits exactly, so the line is complete and the space
                // is swallowed by the break. In the Spanish introduction this happens after
                // "Queremos" at 66 columns. Without this branch the code below would treat the
                // space as a character to carry over, and the next line would start with it.
                if (c == U' ') {
                    lines.push_back(line);
                    line.clear();
                    used = 0;
                    lastSpace = std::string::npos;
                    continue;
                }
                // A narrow character is taken to be part of a word, so the line goes back to the
                // last space. A wide one may start a line itself, so no going back is needed. The
                // Chinese introduction shows why the width is tested: "Housecat", a space and 28
                // wide characters make 65 columns, and the 29th does not fit. Going back to the
                // only space would leave "Housecat" alone on its line.
                if (lastSpace != std::string::npos && w == 1) {
                    lines.push_back(line.substr(0, lastSpace));
                    // The unfinished word moves to the new line. It may be empty: in the French
                    // introduction "maison." ends at column 65 and its space fills column 66, so
                    // the next letter finds nothing to carry. Then lastSpace + 1 equals
                    // line.size(), which substr accepts and answers with an empty string.
                    line = line.substr(lastSpace + 1);
                    // Takes off the columns before the space and the space itself. In the
                    // Portuguese introduction usedAtSpace is 63 and used is 66 when the "e" of
                    // "que" arrives, so 66 - 64 leaves 2, the width of the carried "qu".
                    used -= usedAtSpace + 1;
                } else {
                    // Hard break: taken before a wide character, or when the line has no space to
                    // go back to. The line is kept whole, so a narrow word longer than the width
                    // is split where it reaches the edge.
                    lines.push_back(line);
                    line.clear();
                    used = 0;
                }
                // The old offset refers to the line just pushed. What was carried over follows the
                // last space and so contains none, which makes "no space yet" the correct state
                // for the new line.
                lastSpace = std::string::npos;
            }
            // Copies the whole byte sequence of the code point, so a multi-byte letter is never
            // split between two lines. The character that caused a break is also added here, as
            // the next one on the new line.
            line.append(text.substr(from, i - from));
            used += w;
        }
        // Emits the last line, which has not reached the width and was therefore not pushed in the
        // loop.
        if (!line.empty()) lines.push_back(line);
    };
    for (size_t k = 0; k < sections.size(); ++k) {
        // An empty heading or body is skipped and leaves no line behind, so an entry without a
        // heading starts directly with its paragraph. A heading is wrapped like any other text and
        // its body follows on the next line.
        if (*sections[k].heading) wrap(sections[k].heading);
        if (*sections[k].body) wrap(sections[k].body);
        // One blank line between entries and none after the last. Two entries that each wrap to a
        // single line therefore give three lines, not four.
        if (k + 1 < sections.size()) lines.emplace_back();
    }
    return lines;
}

// Chinese, Russian, Portuguese, Spanish, Turkish, Polish, Italian, German, Indonesian, French:
// the same order as the texts above; the players are spoken to as the menu speaks to them.
constexpr PolicyPageTexts kPageTexts[] = {
    {"隐私政策", "用箭头按钮、方向键或滚动条翻看", "同意并开始", "拒绝", "返回"},
    {"Политика конфиденциальности", "Листай стрелками, клавишами со стрелками или полосой прокрутки",
     "ПРИНЯТЬ И ИГРАТЬ", "ОТКАЗАТЬСЯ", "НАЗАД"},
    {"Política de privacidade", "Role com as setas, as teclas de seta ou a barra", "ACEITAR E JOGAR",
     "RECUSAR", "VOLTAR"},
    {"Política de privacidad", "Desplázate con las flechas, las teclas de flecha o la barra",
     "ACEPTAR Y JUGAR", "RECHAZAR", "ATRÁS"},
    {"Gizlilik politikası", "Okları, ok tuşlarını ya da kaydırma çubuğunu kullanarak kaydır",
     "KABUL ET VE OYNA", "REDDET", "GERİ"},
    {"Polityka prywatności", "Przewijaj strzałkami, klawiszami strzałek lub paskiem", "AKCEPTUJ I GRAJ",
     "ODRZUĆ", "WSTECZ"},
    {"Informativa sulla privacy", "Scorri con le frecce, i tasti freccia o la barra", "ACCETTA E GIOCA",
     "RIFIUTA", "INDIETRO"},
    {"Datenschutzerklärung", "Blättere mit den Pfeilen, den Pfeiltasten oder der Leiste",
     "ZUSTIMMEN UND SPIELEN", "ABLEHNEN", "ZURÜCK"},
    {"Kebijakan privasi", "Gulir dengan tanda panah, tombol panah atau bilah gulir", "SETUJU DAN MAIN",
     "TOLAK", "KEMBALI"},
    {"Politique de confidentialité", "Fais défiler avec les flèches, les touches fléchées ou la barre",
     "ACCEPTER ET JOUER", "REFUSER", "RETOUR"},
};
// Kept outside the array because it also serves numbers that are out of range. The strings stand
// in the same order as in the rows above: title, scrolling hint, agree, refuse, back.
constexpr PolicyPageTexts kEnglishPage = {"Privacy policy",
                                          "Scroll with the arrows, the arrow keys or the bar",
                                          "AGREE AND PLAY", "REFUSE", "BACK"};

}  // namespace

// Language numbers run from 0 for Chinese to 9 for French, in row order. 10, negative numbers and
// anything larger give the English texts, so a caller need not check the number first. The
// returned reference points at constant data that lives as long as the program.
const PolicyPageTexts& policyPageTexts(int language) {
    // The size is cast to int so that the comparison stays signed; compared with an unsigned size,
    // a negative number would turn into a huge one.
    if (language >= 0 && language < static_cast<int>(std::size(kPageTexts))) return kPageTexts[language];
    return kEnglishPage;
}

// Returns a reference to a list that stays unchanged until the program ends, so a caller may hold
// on to it. Do not call it from the static initialisers of another source file: the section lists
// above might not be built yet, and whatever was laid out then would be kept for good.
const std::vector<std::string>& policyText(int language) {
    // Room for 66 narrow characters or 33 wide ones. The page that draws these lines needs space
    // for that many columns; English does not pass through this limit, as its lines are broken by
    // hand.
    constexpr int kColumns = 66;
    // Built once, on the first call, for all ten languages whichever one is asked for; later calls
    // only index the array, and C++ makes that first initialisation safe between threads. The
    // order must match kPageTexts, or a page would show its title and buttons in one language and
    // its text in another. Number 10 means English by falling past the end, so an eleventh entry
    // here would take over that number.
    static const std::vector<std::string> laidOut[] = {
        layOut(kChinese, kColumns), layOut(kRussian, kColumns), layOut(kPortuguese, kColumns),
        layOut(kSpanish, kColumns), layOut(kTurkish, kColumns), layOut(kPolish, kColumns),
        layOut(kItalian, kColumns), layOut(kGerman, kColumns),  layOut(kIndonesian, kColumns),
        layOut(kFrench, kColumns),
    };
    // Checked before indexing, with the same limits as in policyPageTexts, so both functions fall
    // back to English for the same numbers.
    if (language >= 0 && language < static_cast<int>(std::size(laidOut))) return laidOut[language];
    return kEnglish;  // English (10) and anything unknown
}

}  // namespace hc::game
